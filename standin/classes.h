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

}  // namespace standin
