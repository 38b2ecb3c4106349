# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: Apache-2.0

# Fails when a source under SOURCE_DIR includes a header by a path that climbs ("../gui/…",
# "core/../gui/…"), which would pass by the folders that keep each layer from seeing the
# layers above it.
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" climbing REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*/)?[.][.]/")
  if(climbing)
    message(FATAL_ERROR "${source}: include layers by their folder, not by a path that climbs: "
                        "${climbing}")
  endif()
endforeach()
