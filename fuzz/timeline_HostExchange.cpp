// Arbitrary bytes as the host's two exchange files: reading must never crash or read out of
// bounds, and every image decodes and encodes back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Folders.h"
#include "timeline/HostExchange.h"

namespace {

const std::string& Folder() {
  static const std::string Dir = [] {
    // Both files are written again for every input: a memory-backed folder, where there is one,
    // keeps the disk out of the pace.
    std::error_code Ec;
    const std::filesystem::path Shm = "/dev/shm";
    const std::filesystem::path Base =
        std::filesystem::is_directory(Shm, Ec) ? Shm : std::filesystem::temp_directory_path();
    std::string T = (Base / "quorvel-fuzz-XXXXXX").string();
    if (!mkdtemp(T.data())) std::abort();
    Platform::SetProgramFolder(T);
    std::ofstream(T + "/song.wav") << "x";
    return T + "/";
  }();
  return Dir;
}

void Write(const std::string& Path, const uint8_t* Data, size_t Size) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Folder();
  // The folder may live in memory: it goes with the process.
  std::atexit([] {
    std::error_code Ec;
    std::filesystem::remove_all(Folder(), Ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string& Dir = Folder();
  // The first byte splits the input between the two files; a valid audio name is planted in
  // some inputs so that the second file is read too.
  const size_t Split = Size ? (Data[0] * Size) / 256 : 0;
  // The images are reused from input to input: a fresh 777 KB buffer each time costs more
  // than everything the input exercises.
  static std::vector<uint8_t> Main, Bytes, Again;
  Main.assign(Data, Data + Split);
  if (Size && (Data[0] & 1)) {
    Main.resize(QVLExchangeFmtV1Size + (Data[0] & 2 ? 8008 : 0), 0);
    const std::string Name = Dir + "song.wav";
    Main[8] = static_cast<uint8_t>(Name.size());
    std::copy(Name.begin(), Name.end(), Main.begin() + 9);
  }
  Write(Dir + QVLExchangeFileName, Main.data(), Main.size());
  Write(Dir + QVLExchangeSFileName, Data + Split, Size - Split);
  LoadQVLExchange();

  EncodeQVLExchange(QVLExchange, Bytes);
  static TQVLExchangeFmt Back;
  DecodeQVLExchange(Bytes.data(), Back);
  EncodeQVLExchange(Back, Again);
  if (Again != Bytes) std::abort();
  EncodeQVLExchangeS(QVLExchangeS, Bytes);
  if (Bytes.size() != QVLExchangeFmtSSize) std::abort();
  return 0;
}
