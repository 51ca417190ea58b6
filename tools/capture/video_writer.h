// A video of the refreshes through libavformat and libavcodec.
//
// The shared preset: each demo pixel 5 x 6 (1600x1200, exactly 4:3, by
// nearest neighbour, so no blur) at 60 pictures a second, in 4:2:0 with the
// BT.709 colours at limited range, tagged so in the stream and the
// container: what every player and site assumes for pictures of this size,
// so none shows other colours. The lossless preset: every picture exactly
// as the demo made it, 320x200 RGB, each pixel 5 wide to 6 tall (sample
// aspect 5:6, a 4:3 screen), at the demo's own rate; in MP4 its time base
// is that rate's exact fraction, 1796/125875 s (Matroska counts whole
// milliseconds).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "frame.h"
#include "present/cadence.h"
#include "present/crt_look.h"
#include "programs/options.h"
#include "video_frames.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace firedemo::capture {

// What --video writes, settled from the options before the run.
struct VideoFormat {
  std::string container;  // libavformat's name: "mp4", "matroska", "webm"
  std::string encoder;    // libavcodec's: "libx264", "libx264rgb", "ffv1", ...
  bool lossless = false;
  int width = 0, height = 0;
  int64_t rateNum = 0, rateDen = 1;  // pictures a second
  present::Cadence cadence;          // which refresh each picture shows, as a display of that rate would
  bool crt = false;                  // the crt look rather than the crisp pixels
};

class VideoWriter {
 public:
  VideoWriter() = default;
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // The container from the file's name and the codec, size and rate from
  // the options; false with a message when they do not fit together or
  // this libavcodec has no such encoder.
  static bool Choose(const options::Options& options, VideoFormat& format, std::string& error);

  // Starts path.partial, renamed to path by Close.
  bool Open(const std::string& path, const VideoFormat& format, std::string& error);
  // The next refresh, in order from the first.
  bool AddRefresh(const uint8_t* pixels, const machine::Dac& dac, std::string& error);
  // Encodes what waits, ends the file and puts it in place.
  bool Close(std::string& error);
  // Stops without putting it in place; returns what that leaves.
  std::string Abandon();
  void Discard();  // removes it: for a run that never began

 private:
  bool EncodeFrame(const uint8_t* picture, std::string& error);
  bool Drain(bool flush, std::string& error);
  bool Fail(const std::string& what, int averror, std::string& error);
  void FreeAll();

  VideoFormat format_;
  host::OutputFile file_;
  AVFormatContext* muxer_ = nullptr;
  AVIOContext* io_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  // Pictures as the encoder takes them: 320x200 RGB, or the crt look's
  // RGBA at full size.
  VideoFrames frames_;
  std::vector<uint8_t> enlarged_;
  CrtLook crtLook_;
};

}  // namespace firedemo::capture
