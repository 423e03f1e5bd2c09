#pragma once

// A tar packed in a one-stream compressor (.tar.gz, .tar.bz2, .tar.xz, .tar.zst, .tar.Z)
// opened as the tar's own tree. The compressors' handlers give their content only as a
// stream to be read once, while the tar handler seeks; so the content is unpacked once into
// a private temporary file, which the tar handler reads and which is unlinked as soon as it
// is open (nothing stays behind, whatever ends the process later).

#include "core/engine/sevenzip/formats.h"

#include <QByteArray>
#include <QString>

namespace bc::sevenzip {

class InArchive;

// Formats holding one compressed stream that may be a tar.
bool isTarCompressor(const FormatInfo &format);

// Whether a 512-byte block is a tar header: the ustar magic, or an old header whose
// checksum adds up. A block of zeros (an empty tar) is not taken.
bool looksLikeTarHeader(const QByteArray &block);

// Why a compressed tar opened as its tree is not written to: the library writes no chain of
// formats, and writing the tar alone under the compressed name would ruin the file.
QString compressedTarWriteRefusal(const InArchive &archive);

} // namespace bc::sevenzip
