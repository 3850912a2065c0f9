// The JPEG 2000 codec library ("openjpeg.library"), named as in the
// OpenJPEG 1.x interface. The image records have the codec's own layout;
// the decoding parameters are the codec's private business.
#pragma once

#include "exec.h"

struct opj_dinfo_t;
struct opj_cio_t;

struct opj_dparameters_t {
    alignas(8) UBYTE dp_Private[8320];
};

struct opj_image_comp_t {
    ULONG dx;
    ULONG dy;
    ULONG w;
    ULONG h;
    ULONG x0;
    ULONG y0;
    ULONG prec;
    ULONG bpp;
    ULONG sgnd;
    ULONG resno_decoded;
    ULONG factor;
    LONG *data;
    UWORD alpha;
};

struct opj_image_t {
    ULONG x0;
    ULONG y0;
    ULONG x1;
    ULONG y1;
    ULONG numcomps;
    LONG color_space;
    opj_image_comp_t *comps;
    UBYTE *icc_profile_buf;
    ULONG icc_profile_len;
};

enum : LONG { CODEC_JP2 = 2 };

struct OpenJPEGIFace : Interface {
    opj_dinfo_t *(*vopj_create_decompress)(OpenJPEGIFace *Self, LONG format);
    void (*vopj_set_default_decoder_parameters)(OpenJPEGIFace *Self, opj_dparameters_t *parameters);
    void (*vopj_setup_decoder)(OpenJPEGIFace *Self, opj_dinfo_t *dinfo, opj_dparameters_t *parameters);
    opj_cio_t *(*vopj_cio_open)(OpenJPEGIFace *Self, opj_dinfo_t *dinfo, UBYTE *buffer, LONG length);
    opj_image_t *(*vopj_decode)(OpenJPEGIFace *Self, opj_dinfo_t *dinfo, opj_cio_t *cio);
    void (*vopj_cio_close)(OpenJPEGIFace *Self, opj_cio_t *cio);
    void (*vopj_destroy_decompress)(OpenJPEGIFace *Self, opj_dinfo_t *dinfo);
    void (*vopj_image_destroy)(OpenJPEGIFace *Self, opj_image_t *image);
    opj_image_t *(*vopj_read_header)(OpenJPEGIFace *Self, opj_dinfo_t *dinfo, opj_cio_t *cio);

    opj_dinfo_t *opj_create_decompress(LONG format) { return vopj_create_decompress(this, format); }
    void opj_set_default_decoder_parameters(opj_dparameters_t *parameters) { vopj_set_default_decoder_parameters(this, parameters); }
    void opj_setup_decoder(opj_dinfo_t *dinfo, opj_dparameters_t *parameters) { vopj_setup_decoder(this, dinfo, parameters); }
    opj_cio_t *opj_cio_open(opj_dinfo_t *dinfo, UBYTE *buffer, LONG length) { return vopj_cio_open(this, dinfo, buffer, length); }
    opj_image_t *opj_decode(opj_dinfo_t *dinfo, opj_cio_t *cio) { return vopj_decode(this, dinfo, cio); }
    void opj_cio_close(opj_cio_t *cio) { vopj_cio_close(this, cio); }
    void opj_destroy_decompress(opj_dinfo_t *dinfo) { vopj_destroy_decompress(this, dinfo); }
    void opj_image_destroy(opj_image_t *image) { vopj_image_destroy(this, image); }
    opj_image_t *opj_read_header(opj_dinfo_t *dinfo, opj_cio_t *cio) { return vopj_read_header(this, dinfo, cio); }
};
