/*
 * Derives both clip bounds from one level, symmetric around zero.
 */
#include "Clipper.h"

void Clipper::setLevel(float level) noexcept
{
    max = level;
    min = level * -1.0f;
}
