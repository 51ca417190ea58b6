// firedemo-capture --video as Debian's ffmpeg decodes it: the lossless
// files hold the --rgb records byte for byte at their exact times, the
// shared preset is their nearest-neighbour enlargement within 38 dB with
// every picture present, the crt look is its software form, the cadence
// picks the refresh each picture shows, an interrupted run still ends a
// whole video, and bad names and codecs are refused before anything is
// written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "present/crt_look.h"
#include "temp_dir.h"
#include "tool_run.h"

namespace firedemo::test {
namespace {

constexpr int kRecord = 320 * 200 * 3;
constexpr int64_t kRateNum = 125875, kRateDen = 1796;  // the demo's refreshes a second

class CaptureVideoTest : public GeneratedDataTest {};

// One line per value asked for, as "key=value".
std::string Probe(const std::string& file, const std::string& entries) {
  const ToolResult r = RunTool("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", entries,
                                                    "-of", "default=noprint_wrappers=1", file});
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// The video's pictures, decoded to 8-bit RGB as a player shows them (ffmpeg
// follows the file's colour tags).
class Decoded {
 public:
  Decoded(const std::string& file, int width, int height) : size_(static_cast<size_t>(width) * height * 3) {
    const std::string command = "/usr/bin/ffmpeg -v error -i '" + file + "' -f rawvideo -pix_fmt rgb24 -";
    pipe_ = popen(command.c_str(), "r");
  }
  ~Decoded() {
    if (pipe_ != nullptr) pclose(pipe_);
  }
  bool Next(std::vector<uint8_t>& picture) {
    picture.resize(size_);
    return pipe_ != nullptr && std::fread(picture.data(), 1, size_, pipe_) == size_;
  }

 private:
  size_t size_;
  FILE* pipe_ = nullptr;
};

// Record n of an --rgb file enlarged by nearest neighbour to width x height.
std::vector<uint8_t> Enlarged(const std::string& records, int64_t n, int width, int height) {
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3);
  const uint8_t* record = reinterpret_cast<const uint8_t*>(records.data()) + n * kRecord;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c)
        out[(y * width + x) * 3 + c] = record[((y * 200 / height) * 320 + x * 320 / width) * 3 + c];
    }
  }
  return out;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * a.size() / sum);
}

// The refresh on the screen when picture k of a video at 60 a second begins.
int64_t ExactAt60(int64_t k) { return k * kRateNum / (60 * kRateDen); }

TEST_F(CaptureVideoTest, LosslessFilesHoldTheRgbRecordsAtTheirExactTimes) {
  const struct {
    const char* name;
    const char* codec;
    int scale;
    bool exactTimeBase;  // MP4 counts in the demo's own rate; Matroska in milliseconds
    const char* aspect;  // WebM keeps it as a display width in whole pixels, 320 x 5/6 rounded
  } cases[] = {
      {"v.mp4", "h264", 1, true, "5:6\ndisplay_aspect_ratio=4:3"},
      {"v.mkv", "ffv1", 1, false, "5:6\ndisplay_aspect_ratio=4:3"},
      {"v.webm", "vp9", 1, false, "267:320\ndisplay_aspect_ratio=267:200"},
      {"big.webm", "vp9", 3, false, "5:6\ndisplay_aspect_ratio=4:3"},
      {"big.mp4", "h264", 2, true, "5:6\ndisplay_aspect_ratio=4:3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir out;
    const ToolResult r =
        RunTool(FIREDEMO_CAPTURE, {"--data", data->path(), "--frames", "40", "--rgb", out.File("v.rgb"), "--lossless",
                                   "--scale", std::to_string(c.scale), "--video", out.File(c.name)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string records = ReadFile(out.File("v.rgb"));
    const int64_t count = static_cast<int64_t>(records.size() / kRecord);
    ASSERT_EQ(count, 41);
    const int width = 320 * c.scale, height = 200 * c.scale;
    EXPECT_EQ(Probe(out.File(c.name), "stream=codec_name,width,height,sample_aspect_ratio,display_aspect_ratio"),
              std::string("codec_name=") + c.codec + "\nwidth=" + std::to_string(width) +
                  "\nheight=" + std::to_string(height) + "\nsample_aspect_ratio=" + c.aspect + "\n");
    // Picture n begins at n refreshes of 1796/125875 s.
    std::string times;
    for (int64_t n = 0; n < count; ++n) {
      if (c.exactTimeBase) {
        times += "pts=" + std::to_string(n * kRateDen) + "\n";
      } else {
        times += "pts=" + std::to_string((n * kRateDen * 1000 + kRateNum / 2) / kRateNum) + "\n";
      }
    }
    const std::string base = Probe(out.File(c.name), "stream=time_base");
    EXPECT_EQ(base, c.exactTimeBase ? "time_base=1/125875\n" : "time_base=1/1000\n");
    std::string pts = Probe(out.File(c.name), "frame=pts");
    EXPECT_EQ(pts, times);
    Decoded video(out.File(c.name), width, height);
    std::vector<uint8_t> picture;
    int64_t n = 0;
    for (; video.Next(picture); ++n) {
      ASSERT_LT(n, count);
      ASSERT_TRUE(picture == Enlarged(records, n, width, height)) << "picture " << n;
    }
    EXPECT_EQ(n, count);
  }
}

TEST_F(CaptureVideoTest, TheSharedPresetIsTheNearestEnlargementWithin38Decibels) {
  for (const char* name : {"v.mp4", "v.webm"}) {
    SCOPED_TRACE(name);
    TempDir out;
    const ToolResult r = RunTool(FIREDEMO_CAPTURE, {"--data", data->path(), "--frames", "100", "--rgb",
                                                    out.File("v.rgb"), "--video", out.File(name)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Probe(out.File(name),
                    "stream=width,height,pix_fmt,color_range,color_space,color_transfer,color_primaries,"
                    "r_frame_rate"),
              "width=1600\nheight=1200\npix_fmt=yuv420p\ncolor_range=tv\ncolor_space=bt709\ncolor_transfer=bt709\n"
              "color_primaries=bt709\nr_frame_rate=60/1\n");
    const std::string records = ReadFile(out.File("v.rgb"));
    const int64_t refreshes = static_cast<int64_t>(records.size() / kRecord);
    // At 60 a second the cadence the window takes on a 60 Hz display shows
    // each refresh once.
    Decoded video(out.File(name), 1600, 1200);
    std::vector<uint8_t> picture;
    int64_t k = 0;
    for (; video.Next(picture); ++k) {
      ASSERT_LT(k, refreshes);
      EXPECT_GE(Psnr(picture, Enlarged(records, k, 1600, 1200)), 38.0) << "picture " << k;
    }
    EXPECT_EQ(k, refreshes);
  }
}

TEST_F(CaptureVideoTest, TheCadenceChoosesTheRefreshEachPictureShows) {
  TempDir out;
  const ToolResult r =
      RunTool(FIREDEMO_CAPTURE, {"--data", data->path(), "--frames", "30", "--rgb", out.File("v.rgb")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string records = ReadFile(out.File("v.rgb"));
  const int64_t refreshes = static_cast<int64_t>(records.size() / kRecord);
  for (const char* sync : {"exact", "auto", "every", "blend"}) {
    SCOPED_TRACE(sync);
    const std::string video = out.File(std::string(sync) + ".mp4");
    ASSERT_EQ(RunTool(FIREDEMO_CAPTURE, {"--data", data->path(), "--frames", "30", "--lossless", "--fps", "60",
                                         "--sync", sync, "--video", video})
                  .status,
              0);
    EXPECT_EQ(Probe(video, "stream=r_frame_rate"), "r_frame_rate=60/1\n");
    const bool every = std::string(sync) == "every" || std::string(sync) == "auto";  // auto takes every at 60
    const bool blend = std::string(sync) == "blend";
    Decoded decoded(video, 320, 200);
    std::vector<uint8_t> picture;
    int64_t k = 0;
    int mixed = 0;
    for (; decoded.Next(picture); ++k) {
      const int64_t n = every ? k : ExactAt60(k);
      ASSERT_LT(n, refreshes);
      const std::vector<uint8_t> now = Enlarged(records, n, 320, 200);
      if (!blend || n == 0) {
        ASSERT_TRUE(picture == now) << "picture " << k;
        continue;
      }
      // Blend mixes the refresh of its moment with the one before, so that
      // both are made when it is shown: byte by byte between them.
      const std::vector<uint8_t> before = Enlarged(records, n - 1, 320, 200);
      for (size_t i = 0; i < picture.size(); ++i) {
        ASSERT_GE(picture[i], std::min(now[i], before[i])) << "picture " << k;
        ASSERT_LE(picture[i], std::max(now[i], before[i])) << "picture " << k;
      }
      mixed += picture != now && picture != before;
    }
    // Every picture whose moment falls within the run.
    EXPECT_EQ(k, every ? refreshes : (refreshes * 60 * kRateDen + kRateNum - 1) / kRateNum);
    if (blend) {
      EXPECT_GT(mixed, k / 2);
    }
  }
}

TEST_F(CaptureVideoTest, TheCrtLookIsItsSoftwareFormAtTheVideosSize) {
  TempDir out;
  const ToolResult r = RunTool(FIREDEMO_CAPTURE, {"--data", data->path(), "--frames", "20", "--raw", out.File("v.raw"),
                                                  "--look", "crt", "--video", out.File("v.mp4")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string raw = ReadFile(out.File("v.raw"));
  constexpr size_t kRaw = 64000 + 768;
  CrtLook look;
  look.Resize(1600, 1200);
  std::vector<uint8_t> rgba(1600 * 1200 * 4), expected(1600 * 1200 * 3), picture;
  Decoded video(out.File("v.mp4"), 1600, 1200);
  int64_t k = 0;
  for (; video.Next(picture); ++k) {
    ASSERT_LT((k + 1) * kRaw, raw.size() + 1);
    const auto* record = reinterpret_cast<const uint8_t*>(raw.data()) + k * kRaw;
    machine::Dac dac;
    std::memcpy(dac, record + 64000, sizeof dac);
    look.Draw(record, dac, CrtPixelFormat{}, rgba.data(), 1600 * 4);
    for (size_t i = 0; i < expected.size() / 3; ++i) std::memcpy(&expected[i * 3], &rgba[i * 4], 3);
    // The look's mask and lines are fine colour detail that 4:2:0 halves:
    // about 31 dB (red and blue swapped would be 23).
    EXPECT_GE(Psnr(picture, expected), 29.0) << "picture " << k;
  }
  EXPECT_EQ(k, static_cast<int64_t>(raw.size() / kRaw));
}

TEST_F(CaptureVideoTest, AnInterruptedRunEndsAWholeVideoOfThePicturesShown) {
  TempDir out;
  const std::string rgb = out.File("v.rgb"), video = out.File("v.mp4");
  const ToolResult r =
      RunTool(FIREDEMO_CAPTURE,
              {"--data", data->path(), "--frames", "100000", "--rgb", rgb, "--lossless", "--video", video}, [&] {
                struct stat info;
                return stat((rgb + ".partial").c_str(), &info) == 0 && info.st_size > 50 * kRecord;
              });
  EXPECT_EQ(r.status, 130) << r.err;
  const std::string records = ReadFile(rgb);
  ASSERT_GT(records.size(), 50u * kRecord);
  EXPECT_FALSE(std::filesystem::exists(video + ".partial"));
  Decoded decoded(video, 320, 200);
  std::vector<uint8_t> picture;
  int64_t n = 0;
  for (; decoded.Next(picture); ++n) ASSERT_TRUE(picture == Enlarged(records, n, 320, 200)) << "picture " << n;
  EXPECT_EQ(n, static_cast<int64_t>(records.size() / kRecord));
}

TEST_F(CaptureVideoTest, BadNamesAndCodecsAreRefusedBeforeAnythingIsWritten) {
  TempDir out;
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--video", out.File("v.avi")}, "--video " + out.File("v.avi") + ": the name must end in .mp4, .mkv or .webm"},
      {{"--video", out.File("v")}, "the name must end in .mp4, .mkv or .webm"},
      {{"--video", out.File("v.mp4"), "--codec", "ffv1"}, "--codec ffv1 cannot go in a .mp4 file (only .mkv)"},
      {{"--video", out.File("v.webm"), "--codec", "h264"}, "--codec h264 cannot go in a .webm file"},
      {{"--video", out.File("v.mkv"), "--codec", "h265"}, "--codec h265: not a codec firedemo-capture writes"},
      {{"--video", out.File("none/v.mp4")}, "--video " + out.File("none/v.mp4") + ": No such file or directory"},
      {{"--video", out.File("v.mp4"), "--sync", "often"}, "--sync: 'often' is none of auto, exact, every, blend"},
      {{"--video", out.File("v.mkv"), "--look", "crt", "--lossless"}, "--look crt makes pictures the demo never made"},
      {{"--lossless", "--rgb", out.File("v.rgb")}, "--lossless sets up --video, which is not given"},
      {{"--look", "crt"}, "--look sets up --video, which is not given"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::vector<std::string> args = {"--data", data->path(), "--frames", "3", "--rgb", out.File("v.rgb")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolResult r = RunTool(FIREDEMO_CAPTURE, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(out.path())) << "nothing is left behind";
  }
}

}  // namespace
}  // namespace firedemo::test
