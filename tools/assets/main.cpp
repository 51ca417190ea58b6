// firedemo-assets OUTDIR: writes the demo's four data files into OUTDIR.
#include <cstdio>
#include <string>

#include "assets.h"

// Makes the four assets in turn and writes each into OUTDIR, going on after a failed write so that
// one run names every file it could not write.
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
    // Once false, `ok` stays false, whatever later files do.
    ok = ok && written;
  };
  report(WriteModel(dir + "/ball.mdl", MakeBall()), "ball.mdl");
  report(WriteTga(dir + "/chrome.uta", MakeChrome()), "chrome.uta");
  report(WriteTga(dir + "/mural.uta", MakeMural()), "mural.uta");
  report(WriteTga(dir + "/text.uta", MakeCaption()), "text.uta");
  return ok ? 0 : 1;
}
