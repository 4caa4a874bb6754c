/*
 * Runs the linked GoogleTest tests after setting up the foundations once.
 */
#include <gtest/gtest.h>

#include "foundations/foundations.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  scandroft::InitFoundations();
  return RUN_ALL_TESTS();
}
