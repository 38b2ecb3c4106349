// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// The page workers' program: reads the pages quorvel's pool sends it, and nothing else.

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "core/PagePool.h"

int main(int argc, char** argv) {
  // Files are named in the locale's code page, as the program that started the worker names them.
  std::setlocale(LC_ALL, "");
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!quorvel::IsPageWorkerCall(args)) {
    std::fputs("quorvel-page-worker: reads pages for quorvel, which starts it; run quorvel\n",
               stderr);
    return 2;
  }
  return quorvel::RunPageWorker(args);
}
