// SPDX-License-Identifier: MIT
#pragma once

// Ties the running app to its installed desktop entry: the reverse-DNS id that names the
// desktop file, the icon and the metainfo, and the window icon.
// Needs the application object.
void applyAppIdentity();
