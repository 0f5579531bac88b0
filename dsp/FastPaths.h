#pragma once

// The block loops that run several samples, stages or channels at once give the same bits as
// the per-sample code they stand in for; that code stays, for the cases they do not cover
// (crossfades, glides, other settings). Tests switch the block loops off to compare.
namespace FastPaths
{
inline bool enabled = true;
} // namespace FastPaths
