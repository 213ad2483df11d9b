// The system's emptiness tests and flag words. An invalid QVariant plays nil and a variant
// holding nullptr plays the null singleton.
#pragma once

#include <QVariant>
#include <cstdint>

// True for nil and null, for a list or map without elements, and for an empty string or byte
// array; false for numbers and everything else.
bool LWIsEmpty(const QVariant& object);
// True for nil and null only.
bool LWIsNull(const QVariant& object);

// flags with the mask's bits set when on, cleared when not.
uint32_t LWSetFlag(uint32_t flags, uint32_t mask, bool on);
