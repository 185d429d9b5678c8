#include "support/LanguageLibrary.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace {

// Runs a tool with an argument list (no shell) and waits for it.
bool Run(std::vector<std::string> Args) {
  std::vector<char*> argv;
  for (std::string& a : Args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A wide string literal of the resource script; every unit outside printable ASCII is escaped.
std::string RcLiteral(const std::u16string& Text) {
  std::string out = "L\"";
  for (const char16_t u : Text) {
    if (u == u'"') {
      out += "\"\"";
    } else if (u == u'\\') {
      out += "\\\\";
    } else if (u >= 0x20 && u < 0x7F) {
      out += static_cast<char>(u);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%04x", static_cast<unsigned>(u));
      out += buf;
    }
  }
  return out + "\"";
}

bool Link(const std::string& Object, const std::string& DllPath) {
  return Run({"i686-w64-mingw32-ld", "--dll", "-e", "0", "-s", "-o", DllPath, Object});
}

}  // namespace

bool BuildLanguageLibrary(const std::string& DllPath, const std::map<uint16_t, std::u16string>& Texts) {
  const TTempDir work;
  const std::string rc = work.File("s.rc"), obj = work.File("s.o");
  {
    std::ofstream script(rc, std::ios::binary);
    script << "STRINGTABLE\nBEGIN\n";
    for (const auto& [id, text] : Texts) script << "  " << id << ", " << RcLiteral(text) << "\n";
    script << "END\n";
    if (!script) return false;
  }
  return Run({"i686-w64-mingw32-windres", "--preprocessor=cpp", rc, "-O", "coff", "-o", obj}) && Link(obj, DllPath);
}

bool BuildLibraryWithoutResources(const std::string& DllPath) {
  const TTempDir work;
  const std::string src = work.File("e.s"), obj = work.File("e.o");
  {
    std::ofstream s(src, std::ios::binary);
    s << ".data\n.long 0\n";
    if (!s) return false;
  }
  return Run({"i686-w64-mingw32-as", "-o", obj, src}) && Link(obj, DllPath);
}

namespace {

// Little-endian writes into a growing image.
struct TImage {
  std::vector<uint8_t> Bytes;
  void U16(std::size_t At, uint16_t V) {
    Fit(At + 2);
    Bytes[At] = static_cast<uint8_t>(V);
    Bytes[At + 1] = static_cast<uint8_t>(V >> 8);
  }
  void U32(std::size_t At, uint32_t V) {
    U16(At, static_cast<uint16_t>(V));
    U16(At + 2, static_cast<uint16_t>(V >> 16));
  }
  void Fit(std::size_t Size) {
    if (Bytes.size() < Size) Bytes.resize(Size, 0);
  }
};

constexpr uint32_t SubDir = 0x80000000u;

// A resource directory at At of ids Entries (name, target); returns the offset after it.
std::size_t Directory(TImage& R, std::size_t At, const std::vector<std::pair<uint32_t, uint32_t>>& Entries) {
  R.U16(At + 14, static_cast<uint16_t>(Entries.size()));
  std::size_t E = At + 16;
  for (const auto& [Name, Target] : Entries) {
    R.U32(E, Name);
    R.U32(E + 4, Target);
    E += 8;
  }
  R.Fit(E);
  return E;
}

// A block of sixteen strings at At, Text at index Index and the others empty; returns its end.
std::size_t Block(TImage& R, std::size_t At, unsigned Index, const std::u16string& Text) {
  for (unsigned K = 0; K < 16; ++K) {
    const std::u16string S = K == Index ? Text : std::u16string();
    R.U16(At, static_cast<uint16_t>(S.size()));
    At += 2;
    for (const char16_t U : S) {
      R.U16(At, U);
      At += 2;
    }
  }
  return At;
}

}  // namespace

std::vector<uint8_t> RepeatedEntryLibrary(uint32_t Types, uint32_t Blocks, uint32_t Languages) {
  constexpr std::size_t Pe = 64, Opt = Pe + 24, OptSize = 96 + 3 * 8, Sections = Opt + OptSize;
  constexpr std::size_t RsrcFile = 0x200;
  constexpr uint32_t RsrcRva = 0x1000, StringType = 6, ProgressBlock = 15070 / 16 + 1;

  // The resource tree: the type level, the one block level the repeated types share and the one
  // language level its blocks share, then the later type's two levels, the data entries and the
  // string blocks.
  TImage R;
  std::vector<std::pair<uint32_t, uint32_t>> TypeEntries, BlockEntries, LanguageEntries;
  const std::size_t TypeDir = 0;
  const std::size_t BlockDir = 16 + 8 * (std::size_t{Types} + 1);
  const std::size_t LanguageDir = BlockDir + 16 + 8 * std::size_t{Blocks};
  const std::size_t LaterBlockDir = LanguageDir + 16 + 8 * std::size_t{Languages};
  const std::size_t LaterLanguageDir = LaterBlockDir + 16 + 8;
  const std::size_t DataEntries = LaterLanguageDir + 16 + 8;  // first language, others, later type
  for (uint32_t T = 0; T < Types; ++T) TypeEntries.emplace_back(StringType, SubDir | BlockDir);
  TypeEntries.emplace_back(StringType, SubDir | LaterBlockDir);
  for (uint32_t B = 0; B < Blocks; ++B) BlockEntries.emplace_back(ProgressBlock, SubDir | LanguageDir);
  for (uint32_t L = 0; L < Languages; ++L) LanguageEntries.emplace_back(L, DataEntries + (L == 0 ? 0 : 16));
  Directory(R, TypeDir, TypeEntries);
  Directory(R, BlockDir, BlockEntries);
  Directory(R, LanguageDir, LanguageEntries);
  Directory(R, LaterBlockDir, {{1, SubDir | LaterLanguageDir}});
  Directory(R, LaterLanguageDir, {{0, DataEntries + 32}});
  std::size_t At = DataEntries + 48;
  const std::u16string Texts[] = {FirstLanguageText, OtherLanguageText, LaterTypeText};
  for (unsigned D = 0; D < 3; ++D) {
    const std::size_t Start = At;
    At = Block(R, At, D == 2 ? 0 : 15070 % 16, Texts[D]);
    R.U32(DataEntries + 16 * D, RsrcRva + static_cast<uint32_t>(Start));
    R.U32(DataEntries + 16 * D + 4, static_cast<uint32_t>(At - Start));
  }
  const uint32_t RsrcSize = static_cast<uint32_t>(R.Bytes.size());

  // Headers: DOS stub, PE signature, file header, a PE32 optional header with three data
  // directories, and one section holding the tree.
  TImage F;
  F.Bytes = {'M', 'Z'};
  F.U32(0x3C, Pe);
  F.U32(Pe, 0x00004550);  // "PE\0\0"
  F.U16(Pe + 4, 0x14C);   // i386
  F.U16(Pe + 6, 1);       // one section
  F.U16(Pe + 20, OptSize);
  F.U16(Pe + 22, 0x2102);  // an executable DLL
  F.U16(Opt, 0x10B);
  F.U32(Opt + 92, 3);
  F.U32(Opt + 96 + 2 * 8, RsrcRva);
  F.U32(Opt + 96 + 2 * 8 + 4, RsrcSize);
  const std::string Name = ".rsrc";
  F.Fit(Sections + 40);
  std::copy(Name.begin(), Name.end(), F.Bytes.begin() + Sections);
  F.U32(Sections + 8, RsrcSize);
  F.U32(Sections + 12, RsrcRva);
  F.U32(Sections + 16, RsrcSize);
  F.U32(Sections + 20, RsrcFile);
  F.Fit(RsrcFile);
  F.Bytes.insert(F.Bytes.end(), R.Bytes.begin(), R.Bytes.end());
  return F.Bytes;
}
