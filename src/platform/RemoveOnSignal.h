// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <signal.h>

#include <string>

namespace quorvel {

// The name of a file that lives only while the program works on it (a new file before it takes
// its target's place, a page spooled from standard input): a signal that ends the program
// removes it first. The signals whose default action ends the program get a handler when the
// first name is held, those that nobody else handles; it removes the names held at that moment,
// from any thread, and ends the program by the signal's own default action, so that its status
// still tells the signal. Up to 64 names are held at once; a file past them goes without.
class RemoveOnSignal {
 public:
  RemoveOnSignal() = default;
  ~RemoveOnSignal() { Release(); }
  RemoveOnSignal(const RemoveOnSignal&) = delete;
  RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;

  // A signal removes path from now on, in place of the name held before. A name may be held
  // before its file is made, if no one else could make a file of that name.
  void Hold(const std::string& path);
  // The name is left alone again: its file has gone or has taken its place.
  void Release();

 private:
  int slot_ = -1;
};

// A line left open on a terminal, such as a progress bar redrawn after "\r": a signal that ends
// the program (Ctrl-C) ends the line first, so that the shell's prompt starts a line of its own.
// One line at a time; the handlers are those of RemoveOnSignal.
class EndLineOnSignal {
 public:
  EndLineOnSignal() = default;
  ~EndLineOnSignal() { Ended(); }
  EndLineOnSignal(const EndLineOnSignal&) = delete;
  EndLineOnSignal& operator=(const EndLineOnSignal&) = delete;

  // A line is open on descriptor fd from now on: a signal writes its newline there.
  void Opened(int fd);
  // The line has been ended by its writer.
  void Ended();
};

// While it lives, the signals that would end the program wait in this thread: none can come
// between a change of a file and the holding of its name.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace quorvel
