// SPDX-License-Identifier: MIT
#pragma once

// The crash reporter's route observer: every push and pop of the root navigator becomes
// a "navigation" breadcrumb naming the routes ("home -> colorSheet"), never their content.
void recordRouteChangesAsBreadcrumbs();
