/*
 * Tells a PNG from a JPEG by the file's first bytes and takes the width and height from its header
 * without decoding any pixels. ReadPictureHeader reads up to 24 bytes, which hold a PNG's whole
 * size; for a JPEG it goes back to just after the start marker and lets JpegSize walk the
 * segments. Both return a fault as a phrase without a subject, such as "is not a regular file", or
 * an empty string on success. The output is reset at the start, but after a fault it may already
 * hold a kind or a size.
 */
#include "engine/PictureHeader.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

// Big-endian: the bytes 00 00 07 80 give 1920. Each shifted byte is widened to unsigned first, so
// a high first byte cannot run into an int's sign bit.
uint32_t Big32(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// A JPEG's size is in its frame header, after any number of other segments;
// only their lengths are read to pass over them.
std::string JpegSize(FILE* f, PictureHeader& out) {
  for (int segments = 0; segments < 1024; ++segments) {
    int c = std::fgetc(f);
    if (c != 0xFF) return "is not a JPEG picture: a segment does not start with a marker";
    while (c == 0xFF) c = std::fgetc(f);  // fill bytes
    if (c == EOF) return "is cut short before its size";
    const int marker = c;
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) return "is cut short before its size";
    unsigned char len[2];
    if (std::fread(len, 1, 2, f) != 2) return "is cut short before its size";
    // The length counts its own two bytes, so 2 means an empty segment and the skip below goes
    // length - 2 further.
    const int length = len[0] << 8 | len[1];
    if (length < 2) return "is not a JPEG picture: a segment of length " + std::to_string(length);
    // C4, C8 and CC lie within the range of the frame markers but do not start a frame.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      unsigned char sof[5];
      // One byte of sample precision, then height before width, two bytes each: with the length
      // field that makes the 7 asked for.
      if (length < 7 || std::fread(sof, 1, 5, f) != 5) return "is cut short before its size";
      out.height = sof[1] << 8 | sof[2];
      out.width = sof[3] << 8 | sof[4];
      return {};
    }
    if (std::fseek(f, length - 2, SEEK_CUR) != 0) return "is cut short before its size";
  }
  return "is not a JPEG picture: no frame header in its first 1024 segments";
}

}  // namespace

std::string ReadPictureHeader(const std::string& file, PictureHeader& out) {
  out = {};
  // Not blocking, and only a regular file: a FIFO or a device under a
  // picture's name would hold the game at the first read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "cannot be read";
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return "is not a regular file";
  }
  // From here the stream owns the descriptor and closes it on every return; only when fdopen fails
  // must it be closed by hand.
  std::unique_ptr<FILE, int (*)(FILE*)> f(::fdopen(fd, "rb"), &std::fclose);
  if (!f) {
    ::close(fd);
    return "cannot be read";
  }
  unsigned char head[24];
  const size_t got = std::fread(head, 1, sizeof head, f.get());
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (got >= 8 && std::string_view(reinterpret_cast<const char*>(head), 8) ==
                      std::string_view(reinterpret_cast<const char*>(kPng), 8)) {
    out.kind = PictureHeader::Kind::Png;
    if (got < 24 || std::string_view(reinterpret_cast<const char*>(head + 12), 4) != "IHDR") {
      return "is not a PNG picture: no image header";
    }
    const uint32_t w = Big32(head + 16), h = Big32(head + 20);
    // Checked while still unsigned, since a larger value would not fit the int fields.
    if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX) {
      return "is not a PNG picture: it claims " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
    }
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
  } else if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
    out.kind = PictureHeader::Kind::Jpeg;
    // Back to offset 2, the 0xFF just seen in head[2], where JpegSize expects its first marker.
    if (std::fseek(f.get(), 2, SEEK_SET) != 0) return "cannot be read";
    if (std::string fault = JpegSize(f.get(), out); !fault.empty()) return fault;
    if (out.width == 0 || out.height == 0) return "is not a JPEG picture: it claims no pixels";
  } else {
    return "is not a PNG or JPEG picture";
  }
  if (out.width > kMaxPictureSide || out.height > kMaxPictureSide) {
    return "is " + std::to_string(out.width) + " x " + std::to_string(out.height) + " pixels, more than " +
           std::to_string(kMaxPictureSide) + " x " + std::to_string(kMaxPictureSide);
  }
  return {};
}

}  // namespace eng
