// firedemo-convert given files made to hurt it: cut, lying, bombing and
// escaping ones. Each is refused with its reason, within bounded memory and
// processor time, leaving every file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"
#include "tool_run.h"

namespace firedemo::test {
namespace {

// Far below what the bombs cost before they were bounded (gigabytes,
// seconds), far above what any of these files needs now, sanitizers and
// all. Memory is measured, not limited: a sanitizer's shadow takes more
// address space than any limit could leave.
constexpr long kMostKilobytes = 200 * 1024;
constexpr int kProcessorSeconds = 20;

std::string Big32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string PngChunk(const std::string& type, const std::string& data) {
  std::string body = type + data;
  return Big32(static_cast<uint32_t>(data.size())) + body +
         Big32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// A 100 x 100 RGBA PNG whose data unpacks to `megabytes` of zeros: a few
// hundred kilobytes on the disk.
std::string PngBomb(int megabytes) {
  z_stream z{};
  deflateInit(&z, 9);
  std::vector<unsigned char> zeros(1 << 20), packed(1 << 16);
  std::string data;
  for (int m = 0; m <= megabytes; ++m) {
    z.next_in = zeros.data();
    z.avail_in = m < megabytes ? static_cast<unsigned>(zeros.size()) : 0;
    do {
      z.next_out = packed.data();
      z.avail_out = static_cast<unsigned>(packed.size());
      deflate(&z, m < megabytes ? Z_NO_FLUSH : Z_FINISH);
      data.append(reinterpret_cast<char*>(packed.data()), packed.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  const std::string header = Big32(100) + Big32(100) + std::string("\x08\x06\0\0\0", 5);
  return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", header) + PngChunk("IDAT", data) + PngChunk("IEND", "");
}

// A glTF triangle whose one buffer is the file at uri.
std::string GltfNaming(const std::string& uri) {
  return R"({"asset":{"version":"2.0"},"buffers":[{"uri":")" + uri +
         R"(","byteLength":36}],"bufferViews":[{"buffer":0,"byteLength":36}],"accessors":[{"bufferView":0,)"
         R"("componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,1]}],)"
         R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}]})";
}

class ConvertHostileTest : public GeneratedDataTest {
 protected:
  // Runs the converter with a bound on its processor time (a run that
  // overstepped it is killed, and exits with no status), checking the
  // memory it took.
  ToolResult Bounded(const std::vector<std::string>& args) {
    std::vector<std::string> shell = {"-c", "ulimit -t " + std::to_string(kProcessorSeconds) + " && exec \"$0\" \"$@\"",
                                      FIREDEMO_CONVERT};
    shell.insert(shell.end(), args.begin(), args.end());
    shell.insert(shell.end(), {"--data", data->path()});
    const ToolResult r = RunTool("/bin/sh", shell);
    EXPECT_LT(r.peakKilobytes, kMostKilobytes) << args[1];
    return r;
  }
  std::string Made(const std::vector<std::string>& imageMagick) {
    std::vector<std::string> args = imageMagick;
    args.back() = dir.File(args.back());
    EXPECT_EQ(RunTool("/usr/bin/convert", args).status, 0);
    return args.back();
  }
  TempDir dir;
};

TEST_F(ConvertHostileTest, HostileFilesAreRefusedWithTheirReasonWithinBoundsWritingNothing) {
  const std::string rose = ReadFile(Made({"rose:", "rose.tga"}));
  const std::string roseRle = ReadFile(Made({"rose:", "-compress", "RLE", "rose-rle.tga"}));
  const std::string roseBmp = ReadFile(Made({"rose:", "rose.bmp"}));
  const std::string roseJpeg = ReadFile(Made({"rose:", "rose.jpg"}));
  Made({"rose:", "-colors", "200", "-type", "Palette", "-compress", "RLE", "-define", "bmp:format=bmp3", "rle8.bmp"});

  // Models that name a FIFO, a file above their folder, a link out of it.
  const std::string models = dir.File("models");
  std::filesystem::create_directories(models + "/inner");
  ASSERT_EQ(mkfifo((models + "/fifo.mtl").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((models + "/fifo.bin").c_str(), 0600), 0);
  const std::string secret = dir.Write("secret.bin", std::string(36, '\x01'));
  std::filesystem::create_symlink(secret, models + "/link.bin");
  const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  dir.Write("models/fifo.obj", "mtllib fifo.mtl\n" + triangle);
  dir.Write("models/inner/up.gltf", GltfNaming("../../secret.bin"));
  dir.Write("models/fifo.gltf", GltfNaming("fifo.bin"));
  dir.Write("models/link.gltf", GltfNaming("link.bin"));

  // Files too large to be worth reading, sparse, so they cost no disk.
  for (const char* name : {"huge.png", "huge.obj"}) {
    ASSERT_EQ(truncate(dir.Write(name, std::string("x")).c_str(), off_t{300} << 20), 0);
  }

  struct Case {
    std::string mode, input, reason;
  };
  const Case cases[] = {
      // Decompression bomb: 256 MB of pixel data for 100 x 100 pixels.
      {"picture", dir.Write("bomb.png", PngBomb(256)), "refused unpacked, as a decompression bomb"},
      {"picture",
       dir.Write("lie.tga",
                 std::string("\0\0\2\0\0\0\0\0\0\0\0\0\xa0\x0f\xa0\x0f\x18\x20", 18) + std::string(10, '\0')),
       "a cut TGA: its 4000 x 4000 pixels need 48000000 bytes of data, the file holds 10"},
      {"picture", dir.Write("half.tga", rose.substr(0, rose.size() / 2)), "a cut TGA: its 70 x 46 pixels need"},
      {"picture", dir.Write("half-rle.tga", roseRle.substr(0, roseRle.size() / 2)), "a cut TGA: its packed data gives"},
      {"picture", dir.Write("half.bmp", roseBmp.substr(0, roseBmp.size() / 2)), "a cut BMP: its 70 x 46 pixels need"},
      {"picture", dir.Write("header.bmp", roseBmp.substr(0, 20)), "a cut BMP: the file ends within its header"},
      {"picture", dir.File("rle8.bmp"), "an RLE-compressed BMP (RLE8), which firedemo-convert does not read"},
      {"picture", dir.Write("half.jpg", roseJpeg.substr(0, roseJpeg.size() / 2)), "a cut JPEG"},
      {"picture", dir.Write("header.png", PngBomb(0).substr(0, 20)), "a cut PNG: the file ends within its header"},
      {"picture", dir.File("huge.png"), "larger (300 MB) than the 256 MB firedemo-convert reads"},
      {"model", dir.File("huge.obj"), "larger (300 MB) than the 32 MB firedemo-convert reads"},
      {"model", models + "/inner/up.gltf", "outside the model's folder, " + models + "/inner"},
      {"model", models + "/link.gltf", "link.bin: outside the model's folder"},
      {"model", models + "/fifo.gltf", "fifo.bin: not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string kept = dir.Write("kept", std::string("as it was"));
    std::vector<std::string> args = {c.mode, c.input, "-o", kept, "--preview", dir.File("p.png")};
    if (c.mode == "picture") args.insert(args.begin() + 1, {"--as", "mural"});
    const ToolResult r = Bounded(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("firedemo-convert: " + c.input + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(kept), "as it was");
    EXPECT_FALSE(std::filesystem::exists(dir.File("p.png")));
    EXPECT_FALSE(std::filesystem::exists(kept + ".partial"));
  }
  // A FIFO an OBJ names for its materials is passed over, as a missing
  // file is, and the model is made without waiting on it.
  const ToolResult fifo = Bounded({"model", models + "/fifo.obj", "-o", dir.File("ball.mdl")});
  EXPECT_EQ(fifo.status, 0) << fifo.err;
  EXPECT_NE(fifo.out.find("1 triangle, 1 after simplifying"), std::string::npos) << fifo.out;
}

TEST_F(ConvertHostileTest, AnOutputOrPreviewNamingTheInputIsRefusedAndTheInputKept) {
  const std::string rose = Made({"rose:", "rose.jpg"});
  const std::string before = ReadFile(rose);
  std::filesystem::create_symlink(rose, dir.File("link.jpg"));
  ASSERT_EQ(link(rose.c_str(), dir.File("hard.jpg").c_str()), 0);
  const std::string model = dir.Write("m.obj", std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
  const std::vector<std::vector<std::string>> cases = {
      {"picture", "--as", "text", rose, "-o", rose},
      {"picture", "--as", "text", rose, "-o", dir.path() + "/./rose.jpg"},
      {"picture", "--as", "text", rose, "-o", dir.File("link.jpg")},
      {"picture", "--as", "text", rose, "-o", dir.File("hard.jpg")},
      {"picture", "--as", "text", dir.File("link.jpg"), "--preview", rose},
      {"model", model, "-o", dir.path() + "/../" + std::filesystem::path(dir.path()).filename().string() + "/m.obj"},
  };
  for (const auto& args : cases) {
    const ToolResult r = Bounded(args);
    EXPECT_EQ(r.status, 2) << args[3];
    EXPECT_NE(r.err.find("names the input"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(rose), before);
  }
  EXPECT_EQ(ReadFile(model), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
}

}  // namespace
}  // namespace firedemo::test
