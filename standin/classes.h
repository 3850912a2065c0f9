// The stand-in's own classes, made when the platform boots.
#pragma once

#include "host/datatypes.h"

namespace standin {

void BootClasses();
void ShutdownClasses();

// "datatypesclass", the root of every datatype object; then the public
// class "picture.datatype" under it.
Class *MakeDataTypesClass();
Class *MakePictureClass(Class *dataTypesClass);
void FreePictureClass();

// "datatypes/png.datatype": its class, made with the library's "main"
// interface, and freed at shut-down.
Interface *MakePngDataTypeInterface(Library *base);
void FreePngClass();

// What a test can see of a picture object beyond its attributes.
struct PictureState {
    ULONG sourceMode;
    ULONG pixelFormat;  // of the pixels written, ~0 when none
    ULONG pixelWrites;
    bool hasBitMap;
    bool hasMask;
    ULONG numColors;
};
PictureState PictureStateOf(Object *o);

// The whole picture's ARGB pixels, in a block of std::malloc's that the
// object takes as its own, for the stand-in's own datatypes: a decoder
// that made the pixels need not copy them. False (the block still the
// caller's) where a write of them would be refused.
bool AdoptArgbPixels(Object *o, UBYTE *pixels);

}  // namespace standin
