// SPDX-License-Identifier: MIT
#include "dialogs/WindowGeometry.h"

#include <gtest/gtest.h>

#include <climits>

namespace pellex {
namespace {

// Checks, by tables of cases, how stored window bounds become bounds that can be seen.
// placeOnScreens takes the stored bounds, a designed size and the areas of the screens, and
// fitInto moves and cuts one frame onto one area. Neither test opens a window: screens are plain
// rectangles, so layouts the machine does not have can be tried.
struct PlaceCase {
    const char* name;
    StoredBounds stored;
    QList<QRect> screens; // available areas
    // Index into screens of the one to use when the stored bounds show on none of them.
    int primary;
    QRect expected;
};

const QSize kDesigned(795, 480);
const QRect kLaptop(0, 0, 1280, 760);      // a panel takes the bottom 40 of 800
const QRect kMonitor(1280, 0, 1920, 1080); // to its right

TEST(PlaceOnScreens, KeepsWhatFitsAndBringsBackWhatDoesNot) {
    // Bounds at 5000, 5000 go to the far corner of the primary: 1280 + 1920 - 640 = 2560 and 1080
    // - 400 = 680. INT_MAX as a width tests the sums as well, since 154 + INT_MAX does not fit in
    // an int.
    const PlaceCase cases[] = {
        {"fits and shows: as stored", {100, 50, 640, 400}, {kLaptop}, 0, {100, 50, 640, 400}},
        {"partly off the edge still shows",
         {-300, 600, 640, 400},
         {kLaptop},
         0,
         {-300, 600, 640, 400}},
        {"across two screens, fitting one",
         {1000, 100, 800, 600},
         {kLaptop, kMonitor},
         0,
         {1000, 100, 800, 600}},
        {"wider than any screen", {154, 124, INT_MAX, 480}, {kLaptop}, 0, {0, 124, 1280, 480}},
        {"top at the lowest int, height -1",
         {154, INT_MIN, 795, -1},
         {kLaptop},
         0,
         {154, 0, 795, 480}},
        {"every value at its extreme",
         {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
         {kLaptop},
         0,
         {0, 0, 1280, 760}},
        {"sizes of 0 taken as designed", {10, 10, 0, 0}, {kLaptop}, 0, {10, 10, 795, 480}},
        {"fits but lies off every screen: into the primary",
         {5000, 5000, 640, 400},
         {kLaptop, kMonitor},
         1,
         {2560, 680, 640, 400}},
        {"too big, mostly on the second screen: cut to it",
         {1500, 200, 4000, 900},
         {kLaptop, kMonitor},
         0,
         {1280, 180, 1920, 900}},
        {"taller than the laptop, on it: the monitor would hold it, so as stored",
         {10, 10, 800, 1000},
         {kLaptop, kMonitor},
         0,
         {10, 10, 800, 1000}},
        {"no screen at all", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {}, 0, {0, 0, 795, 480}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeOnScreens(c.stored, kDesigned, c.screens, c.primary), c.expected);
    }
}

TEST(FitInto, MovesAndCutsAFrameOntoTheArea) {
    struct Case {
        const char* name;
        QRect frame, area, expected;
    };
    // A frame moves only as far as it must: 540 - 511 puts the top at 29, and 800 - 799 the left
    // at 1. Only a frame bigger than the area loses size.
    const Case cases[] = {
        {"inside: as it is", {154, 124, 799, 511}, kLaptop, {154, 124, 799, 511}},
        {"off the bottom: moved up", {154, 124, 799, 511}, {0, 0, 960, 540}, {154, 29, 799, 511}},
        {"off the right: moved left", {154, 124, 799, 511}, {0, 0, 800, 800}, {1, 124, 799, 511}},
        {"bigger: cut to the area", {154, 124, 799, 511}, {0, 0, 400, 400}, {0, 0, 400, 400}},
        {"on a screen to the right", {154, 124, 799, 511}, kMonitor, {1280, 124, 799, 511}},
        {"no screen: as it is", {154, 124, 799, 511}, {}, {154, 124, 799, 511}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fitInto(c.frame, c.area), c.expected);
    }
}

} // namespace
} // namespace pellex
