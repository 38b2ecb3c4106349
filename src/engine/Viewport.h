// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

namespace quorvel {

// The screen pages are laid out for, in CSS pixels: a desktop browser's window. Media queries
// and viewport units of the built-in engine, and the browser engine's page, use the same one,
// so that a page's responsive rules pick the same layout in both.
inline constexpr int kViewportWidth = 1280;
inline constexpr int kViewportHeight = 720;

}  // namespace quorvel
