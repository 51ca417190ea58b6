// Refreshes encoded with libavcodec and written by libavformat into an
// OutputFile, so a video appears under its name only when whole.
#include "video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace firedemo::capture {

namespace {

constexpr int kIoBuffer = 1 << 16;

struct Container {
  const char* ending;
  const char* name;         // libavformat's
  const char* ownCodec;     // without --codec
  const char* losslessOwn;  // without --codec, with --lossless
};

// clang-format off
const Container kContainers[] = {
  {".mp4",  "mp4",      "h264", "h264"},
  {".mkv",  "matroska", "h264", "ffv1"},
  {".webm", "webm",     "vp9",  "vp9"},
};

struct Codec {
  const char* name;
  const char* containers;     // the endings it may go in
  const char* encoder;        // nullptr: lossless only
  const char* losslessEncoder;
  AVPixelFormat losslessFormat;
};

const Codec kCodecs[] = {
  {"h264", ".mp4 .mkv",       "libx264",    "libx264rgb", AV_PIX_FMT_RGB24},
  {"vp9",  ".mp4 .mkv .webm", "libvpx-vp9", "libvpx-vp9", AV_PIX_FMT_GBRP},
  {"ffv1", ".mkv",            nullptr,      "ffv1",       AV_PIX_FMT_BGR0},
};

// Encoder settings. The shared preset's limit is its 4:2:0 colour: x264's
// fastest preset with CABAC and B pictures back, the colour planes
// quantised finer (chroma-qp-offset) and no adaptive quantisation (which
// spends bits where these sharp pictures need none) keeps every picture
// above 38 dB at CRF 20, more than three times faster than real time on two
// cores at 1600x1200.
struct Setting {
  const char* encoder;
  bool lossless;
  const char* key;
  const char* value;
};

const Setting kSettings[] = {
  {"libx264",    false, "preset",   "ultrafast"},
  {"libx264",    false, "crf",      "20"},
  {"libx264",    false, "x264-params", "cabac=1:bframes=3:b-adapt=0:chroma-qp-offset=-4:aq-mode=0"},
  {"libx264rgb", true,  "preset",   "ultrafast"},
  {"libx264rgb", true,  "qp",       "0"},
  {"libvpx-vp9", false, "crf",      "24"},
  {"libvpx-vp9", false, "b",        "0"},
  {"libvpx-vp9", false, "deadline", "realtime"},
  {"libvpx-vp9", false, "cpu-used", "8"},
  {"libvpx-vp9", false, "row-mt",   "1"},
  {"libvpx-vp9", false, "tile-columns", "2"},
  {"libvpx-vp9", true,  "lossless", "1"},
  {"libvpx-vp9", true,  "deadline", "realtime"},
  {"libvpx-vp9", true,  "cpu-used", "8"},
  {"libvpx-vp9", true,  "row-mt",   "1"},
  {"ffv1",       true,  "level",    "3"},
  {"ffv1",       true,  "slicecrc", "1"},
  {"ffv1",       true,  "slices",   "4"},
};
// clang-format on

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool EndsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

std::string AvError(int averror) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(averror, text, sizeof text);
  return text;
}

#if LIBAVFORMAT_VERSION_MAJOR >= 61
int WritePacket(void* opaque, const uint8_t* bytes, int size) {
#else
int WritePacket(void* opaque, uint8_t* bytes, int size) {
#endif
  // Flushed at once: the MP4 muxer reads the file back by its name when it
  // moves the index to the front.
  host::OutputFile& file = *static_cast<host::OutputFile*>(opaque);
  return file.Write(bytes, size) && file.Flush() ? size : AVERROR(EIO);
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
  std::FILE* stream = static_cast<host::OutputFile*>(opaque)->Stream();
  if ((whence & AVSEEK_SIZE) != 0) {
    struct stat info;
    return std::fflush(stream) == 0 && fstat(fileno(stream), &info) == 0 ? info.st_size : AVERROR(errno);
  }
  if (fseeko(stream, offset, whence & ~AVSEEK_FORCE) != 0) return AVERROR(errno);
  return ftello(stream);
}

}  // namespace

bool VideoWriter::Choose(const options::Options& options, VideoFormat& format, std::string& error) {
  const std::string name = Lower(options.video);
  const Container* container = nullptr;
  for (const Container& c : kContainers) {
    if (EndsWith(name, c.ending)) container = &c;
  }
  if (container == nullptr) {
    error = "--video " + options.video + ": the name must end in .mp4, .mkv or .webm (the container comes from it)";
    return false;
  }
  const std::string codecName = !options.codec.empty() ? options.codec
                                : options.lossless     ? container->losslessOwn
                                                       : container->ownCodec;
  const Codec* codec = nullptr;
  for (const Codec& c : kCodecs) {
    if (codecName == c.name) codec = &c;
  }
  if (codec == nullptr) {
    error = "--codec " + codecName + ": not a codec firedemo-capture writes (h264, vp9, ffv1)";
    return false;
  }
  if (std::string(codec->containers).find(container->ending) == std::string::npos) {
    error = "--codec " + codecName + " cannot go in a " + container->ending + " file (only " + codec->containers + ")";
    return false;
  }
  // FFV1 is lossless whether asked or not.
  const bool lossless = options.lossless || codec->encoder == nullptr;
  format.container = container->name;
  format.encoder = lossless ? codec->losslessEncoder : codec->encoder;
  format.lossless = lossless;
  if (avcodec_find_encoder_by_name(format.encoder.c_str()) == nullptr) {
    error = "--codec " + codecName + ": this libavcodec has no " + format.encoder + " encoder";
    return false;
  }
  const int scale = options.scale != 0 ? options.scale : lossless ? 1 : 5;
  format.width = kWidth * scale;
  format.height = lossless ? kHeight * scale : 240 * scale;
  format.rateNum = options.fpsNum != 0 ? options.fpsNum : lossless ? kDemoRateNum : 60;
  format.rateDen = options.fpsNum != 0 ? options.fpsDen : lossless ? kDemoRateDen : 1;
  format.cadence = present::ChooseCadence(options.sync, static_cast<double>(format.rateNum) / format.rateDen);
  format.crt = options.look == options::Look::kCrt;
  if (format.crt && lossless) {
    error = "--look crt makes pictures the demo never made; --lossless keeps the demo's own";
    return false;
  }
  return true;
}

VideoWriter::~VideoWriter() { Abandon(); }

bool VideoWriter::Fail(const std::string& what, int averror, std::string& error) {
  error = file_.Failed() ? file_.FailureMessage() : file_.Name() + ": " + what + ": " + AvError(averror);
  return false;
}

bool VideoWriter::Open(const std::string& path, const VideoFormat& format, std::string& error) {
  Abandon();
  av_log_set_level(AV_LOG_ERROR);  // this program says what failed itself
  format_ = format;
  if (!file_.Open(path, error)) return false;
  const bool seekable = fseeko(file_.Stream(), 0, SEEK_CUR) == 0;
  int result = avformat_alloc_output_context2(&muxer_, nullptr, format.container.c_str(), nullptr);
  if (result < 0) return Fail("the " + format.container + " muxer", result, error);
  av_freep(&muxer_->url);
  muxer_->url = av_strdup(("file:" + file_.WritingPath()).c_str());
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
  io_ = buffer == nullptr
            ? nullptr
            : avio_alloc_context(buffer, kIoBuffer, 1, &file_, nullptr, WritePacket, seekable ? Seek : nullptr);
  if (io_ == nullptr) {
    av_free(buffer);
    return Fail("output", AVERROR(ENOMEM), error);
  }
  if (!seekable) io_->seekable = 0;
  muxer_->pb = io_;
  muxer_->flags |= AVFMT_FLAG_CUSTOM_IO;

  const AVCodec* codec = avcodec_find_encoder_by_name(format.encoder.c_str());
  encoder_ = codec == nullptr ? nullptr : avcodec_alloc_context3(codec);
  if (encoder_ == nullptr) return Fail("the " + format.encoder + " encoder", AVERROR_ENCODER_NOT_FOUND, error);
  encoder_->width = format.width;
  encoder_->height = format.height;
  encoder_->time_base = AVRational{static_cast<int>(format.rateDen), static_cast<int>(format.rateNum)};
  encoder_->framerate = AVRational{static_cast<int>(format.rateNum), static_cast<int>(format.rateDen)};
  // A key picture every two seconds, so a player can seek.
  encoder_->gop_size = static_cast<int>(std::max<int64_t>(1, 2 * format.rateNum / format.rateDen));
  encoder_->thread_count = 0;
  encoder_->color_primaries = AVCOL_PRI_BT709;
  if (format.lossless) {
    for (const Codec& c : kCodecs) {
      if (c.losslessEncoder != nullptr && format.encoder == c.losslessEncoder) encoder_->pix_fmt = c.losslessFormat;
    }
    // Each pixel 5 wide to 6 tall, so the 320x200 picture shows 4:3.
    encoder_->sample_aspect_ratio = AVRational{5 * format.height / kHeight, 6 * format.width / kWidth};
    encoder_->colorspace = AVCOL_SPC_RGB;
    encoder_->color_trc = AVCOL_TRC_IEC61966_2_1;
    encoder_->color_range = AVCOL_RANGE_JPEG;
  } else {
    encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder_->sample_aspect_ratio = AVRational{1, 1};
    encoder_->colorspace = AVCOL_SPC_BT709;
    encoder_->color_trc = AVCOL_TRC_BT709;
    encoder_->color_range = AVCOL_RANGE_MPEG;
  }
  av_reduce(&encoder_->sample_aspect_ratio.num, &encoder_->sample_aspect_ratio.den, encoder_->sample_aspect_ratio.num,
            encoder_->sample_aspect_ratio.den, 1 << 16);
  if ((muxer_->oformat->flags & AVFMT_GLOBALHEADER) != 0) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* settings = nullptr;
  for (const Setting& s : kSettings) {
    if (format.encoder == s.encoder && format.lossless == s.lossless) av_dict_set(&settings, s.key, s.value, 0);
  }
  result = avcodec_open2(encoder_, codec, &settings);
  av_dict_free(&settings);
  if (result < 0) return Fail("the " + format.encoder + " encoder", result, error);

  stream_ = avformat_new_stream(muxer_, nullptr);
  if (stream_ == nullptr) return Fail("output", AVERROR(ENOMEM), error);
  result = avcodec_parameters_from_context(stream_->codecpar, encoder_);
  if (result < 0) return Fail("output", result, error);
  stream_->time_base = encoder_->time_base;
  stream_->avg_frame_rate = encoder_->framerate;
  stream_->sample_aspect_ratio = encoder_->sample_aspect_ratio;
  AVDictionary* muxing = nullptr;
  if (format.container == "mp4") {
    // The index at the front lets a page play the file as it arrives; an
    // output that cannot seek gets fragments instead.
    av_dict_set(&muxing, "movflags", seekable ? "+faststart" : "+frag_keyframe+empty_moov+default_base_moof", 0);
  }
  result = avformat_write_header(muxer_, &muxing);
  av_dict_free(&muxing);
  if (result < 0) return Fail("the " + format.container + " header", result, error);

  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (frame_ == nullptr || packet_ == nullptr) return Fail("output", AVERROR(ENOMEM), error);
  frame_->width = format.width;
  frame_->height = format.height;
  frame_->format = encoder_->pix_fmt;
  frame_->sample_aspect_ratio = encoder_->sample_aspect_ratio;
  result = av_frame_get_buffer(frame_, 0);
  if (result < 0) return Fail("output", result, error);
  // The shared preset enlarges by nearest neighbour and converts to BT.709
  // at limited range in one step; the lossless one is enlarged here, by
  // whole factors, and only its layout changes (an exact reordering); the
  // crt look is drawn at full size and only converted.
  const bool fullSize = format.lossless || format.crt;
  const int sourceWidth = fullSize ? format.width : kWidth;
  const int sourceHeight = fullSize ? format.height : kHeight;
  scaler_ = sws_getContext(sourceWidth, sourceHeight, format.crt ? AV_PIX_FMT_BGR32 : AV_PIX_FMT_RGB24, format.width,
                           format.height, encoder_->pix_fmt, SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr,
                           nullptr, nullptr);
  if (scaler_ == nullptr) return Fail("the picture conversion", AVERROR(EINVAL), error);
  if (!format.lossless) {
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(scaler_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  }
  frames_.Start(format.rateNum, format.rateDen, format.cadence,
                format.crt ? static_cast<size_t>(format.width) * format.height * 4 : kPixels * 3);
  if (format.crt) crtLook_.Resize(format.width, format.height);
  if (format.lossless && format.width != kWidth)
    enlarged_.assign(static_cast<size_t>(format.width) * format.height * 3, 0);
  return true;
}

bool VideoWriter::AddRefresh(const uint8_t* pixels, const machine::Dac& dac, std::string& error) {
  if (encoder_ == nullptr) return false;
  uint8_t* picture = frames_.NextPicture();
  if (format_.crt) {
    crtLook_.Draw(pixels, dac, CrtPixelFormat{}, picture, format_.width * 4);
  } else {
    RgbOfRefresh(pixels, dac, picture);
  }
  return frames_.Completed([&](const uint8_t* done) { return EncodeFrame(done, error); });
}

bool VideoWriter::EncodeFrame(const uint8_t* picture, std::string& error) {
  int result = av_frame_make_writable(frame_);
  if (result < 0) return Fail("output", result, error);
  const uint8_t* source = picture;
  int sourceStride = format_.crt ? format_.width * 4 : kWidth * 3;
  if (format_.lossless && format_.width != kWidth) {
    const int scale = format_.width / kWidth;
    const size_t stride = static_cast<size_t>(format_.width) * 3;
    for (int y = 0; y < format_.height; ++y) {
      const uint8_t* row = picture + (y / scale) * kWidth * 3;
      uint8_t* out = enlarged_.data() + y * stride;
      for (int x = 0; x < format_.width; ++x) std::memcpy(out + x * 3, row + (x / scale) * 3, 3);
    }
    source = enlarged_.data();
    sourceStride = static_cast<int>(stride);
  }
  sws_scale(scaler_, &source, &sourceStride, 0, format_.lossless || format_.crt ? format_.height : kHeight,
            frame_->data, frame_->linesize);
  frame_->pts = frames_.FramesDone() - 1;
  result = avcodec_send_frame(encoder_, frame_);
  if (result < 0) return Fail("encoding", result, error);
  return Drain(false, error);
}

bool VideoWriter::Drain(bool flush, std::string& error) {
  for (;;) {
    int result = avcodec_receive_packet(encoder_, packet_);
    if (result == AVERROR(EAGAIN) || (flush && result == AVERROR_EOF)) return true;
    if (result < 0) return Fail("encoding", result, error);
    av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    result = av_interleaved_write_frame(muxer_, packet_);
    if (result < 0) return Fail("writing", result, error);
  }
}

bool VideoWriter::Close(std::string& error) {
  if (encoder_ == nullptr) {
    error = file_.Name() + ": not open";
    return false;
  }
  int result = avcodec_send_frame(encoder_, nullptr);
  if (result < 0) return Fail("encoding", result, error);
  if (!Drain(true, error)) return false;
  result = av_write_trailer(muxer_);
  if (result < 0) return Fail("the end of the file", result, error);
  avio_flush(io_);
  if (io_->error < 0) return Fail("writing", io_->error, error);
  FreeAll();
  return file_.Commit(error);
}

void VideoWriter::FreeAll() {
  sws_freeContext(scaler_);
  scaler_ = nullptr;
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&encoder_);
  if (io_ != nullptr) av_freep(&io_->buffer);
  avio_context_free(&io_);
  avformat_free_context(muxer_);
  muxer_ = nullptr;
  stream_ = nullptr;
}

std::string VideoWriter::Abandon() {
  // What is written stays as it is: without its trailer a player may still
  // show the pictures that reached the file.
  if (io_ != nullptr) avio_flush(io_);
  FreeAll();
  return file_.Abandon();
}

void VideoWriter::Discard() {
  FreeAll();
  file_.Discard();
}

}  // namespace firedemo::capture
