// firedemo-assets OUTDIR: writes the demo's four data files into OUTDIR.
#include <cstdio>
#include <string>

#include "assets.h"

// Makes a model and three pictures in memory and writes them to the folder given as the one
// argument.
int main(int argc, char** argv) {
  using namespace firedemo::assets;
  if (argc != 2) {
    std::fprintf(stderr, "usage: firedemo-assets OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  auto report = [&](bool written, const char* name) {
    if (!written) std::fprintf(stderr, "firedemo-assets: cannot write %s/%s\n", dir.c_str(), name);
    // Keeps an earlier failure: a bad first file still gives status 1 after three good ones, and
    // the later files are still tried.
    ok = ok && written;
  };
  using namespace firedemo::scene;
  report(WriteModel(dir + "/" + kModelFile, MakeBall()), kModelFile);
  report(WriteTga(dir + "/" + kChromeFile, MakeChrome()), kChromeFile);
  report(WriteTga(dir + "/" + kMuralFile, MakeMural()), kMuralFile);
  report(WriteTga(dir + "/" + kTextFile, MakeCaption()), kTextFile);
  return ok ? 0 : 1;
}
