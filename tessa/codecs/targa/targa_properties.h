#pragma once
// The property set a Targa frame hands out.

#include "tessa/codec/property.h"

class TargaPropertySetIterator : public Tessa::FormatCodecPropertySetIterator {};
