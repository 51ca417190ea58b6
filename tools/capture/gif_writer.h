// An animated GIF of the refreshes, at the demo's own speed.
//
// GIF delays count hundredths of a second and viewers stretch delays under
// 2/100 s, so the 70.086 Hz refreshes cannot each get a frame. The GIF
// instead shows, for every 1/50 s from the start, the refresh that was on
// the screen at that moment; refreshes that no such moment falls in are
// dropped, and a picture that repeats lengthens the frame before it. So
// the frames' delays add up to real time within 1/50 s.
#pragma once
#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame.h"
#include "files/output_file.h"

namespace firedemo::capture {

class GifWriter {
 public:
  GifWriter() = default;
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // The GIF is written as path.partial and renamed to path by Close.
  bool Open(const std::string& path, std::string& error);
  // The next refresh, in order from the first.
  bool AddRefresh(const uint8_t* pixels, const machine::Dac& dac, std::string& error);
  // Ends the GIF with its trailer and puts it in place.
  bool Close(std::string& error);
  // Stops without putting it in place; returns what that leaves.
  std::string Abandon();
  void Discard();  // removes it: for a run that never began

  // 1/50 s moments that fall before refresh n begins.
  static int64_t TicksBefore(int64_t refresh);
  static constexpr int kTickDelay = 2;  // hundredths of a second

 private:
  bool Flush(std::string& error);
  bool Fail(std::string& error);
  static int PutBytes(GifFileType* gif, const GifByteType* bytes, int size);

  GifFileType* gif_ = nullptr;
  host::OutputFile file_;
  bool started_ = false;
  machine::Dac global_{};
  int64_t refreshes_ = 0;
  std::vector<uint8_t> pending_;  // picture waiting for its length to be known
  machine::Dac pendingDac_{};
  int pendingDelay_ = 0;
  std::vector<uint8_t> shown_;  // what the GIF shows after its last frame
  machine::Dac shownDac_{};
};

}  // namespace firedemo::capture
