#pragma once
// Reads a MIDI file with python3 mido, so our files are checked by software
// we did not write. One line per message: "track message", as mido prints it.

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace sonavine::testing {

inline std::vector<std::string> readWithMido(const std::string& path) {
  const std::string command =
      "/usr/bin/python3 -c \"import sys, mido\n"
      "f = mido.MidiFile(sys.argv[1])\n"
      "print('type', f.type, 'tracks', len(f.tracks))\n"
      "for i, t in enumerate(f.tracks):\n"
      "    for m in t: print(i, m)\n\" '" +
      path + "' 2>&1";
  std::vector<std::string> lines;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return lines;
  std::array<char, 512> line;
  while (std::fgets(line.data(), line.size(), pipe)) {
    std::string s(line.data());
    if (!s.empty() && s.back() == '\n') s.pop_back();
    lines.push_back(s);
  }
  ::pclose(pipe);
  return lines;
}

}  // namespace sonavine::testing
