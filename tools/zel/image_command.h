#pragma once

// The actions of `zel image`; each gets its own name as argv[0].

namespace zeltool {

int RunImageInfo(int argc, char** argv);
int RunImageConvert(int argc, char** argv);

}  // namespace zeltool
