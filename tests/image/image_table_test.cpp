// The five image slots: allocation, pixel access and release.
#include <gtest/gtest.h>

#include "alloc_fail.h"
#include "image/image_table.h"
#include "system_reset.h"

namespace firedemo {
namespace {

// Checks the slot table through its accessors and its raw pixel buffers, starting each test from
// the program-start state. Allocation is left to each test, because one looks at the table before
// any slot exists and another makes the allocation fail part way. TearDown releases whatever a
// test ends with, be it full, partly filled or already emptied, which works because FreeImages
// also accepts slots without a buffer.
class ImageTableTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetSystemToProgramStart(); }
  void TearDown() override { FreeImages(); }
};

TEST_F(ImageTableTest, ProgramStartHasNoSlots) {
  EXPECT_EQ(highestAllocatedSlot, -1);
  EXPECT_EQ(slotCount, 5);
  for (int16_t slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(ImageWidth(slot), 0);
    EXPECT_EQ(ImageTable[slot].pixels, nullptr);
  }
}

TEST_F(ImageTableTest, AllocateGivesFiveZeroedSlotsOf80By100) {
  AllocateImages();
  EXPECT_EQ(highestAllocatedSlot, 4);
  for (int16_t slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(ImageWidth(slot), 80);
    EXPECT_EQ(ImageHeight(slot), 100);
    ASSERT_NE(ImageTable[slot].pixels, nullptr);
    for (int16_t y = 0; y < 100; ++y)
      for (int16_t x = 0; x < 80; ++x) ASSERT_EQ(GetImagePixel(slot, x, y), 0);
  }
}

TEST_F(ImageTableTest, SetPixelStoresTheLowByte) {
  AllocateImages();
  // 356 is 256 + 100, so the stored byte is 100; -1 has all bits set, so its low byte is 255.
  SetImagePixel(1, 3, 4, 356);
  EXPECT_EQ(GetImagePixel(1, 3, 4), 100);
  SetImagePixel(1, 3, 4, -1);
  EXPECT_EQ(GetImagePixel(1, 3, 4), 255);
}

TEST_F(ImageTableTest, RowsFollowEachOtherInTheBuffer) {
  AllocateImages();
  // At width 80, (79, 0) is offset 79 and (0, 1) is offset 80: neighbouring bytes, with no padding
  // between rows.
  SetImagePixel(2, 79, 0, 11);
  SetImagePixel(2, 0, 1, 12);
  EXPECT_EQ(ImageTable[2].pixels[79], 11);
  EXPECT_EQ(ImageTable[2].pixels[80], 12);
}

TEST_F(ImageTableTest, OffsetIsSixteenBitAndStaysInTheBuffer) {
  AllocateImages();
  ImageTable[0].pixels[79] = 5;
  EXPECT_EQ(GetImagePixel(0, -1, 1), 5);  // -1 + 80 = 79
  // -1 + 0 * 80 is offset 65535, and (0, 100) is offset 8000: both past the
  // end of the 8000 bytes, so they read 0 and write nothing.
  ImageTable[0].pixels[7999] = 9;
  SetImagePixel(0, -1, 0, 44);
  SetImagePixel(0, 0, 100, 44);
  EXPECT_EQ(GetImagePixel(0, -1, 0), 0);
  EXPECT_EQ(GetImagePixel(0, 0, 100), 0);
  // Pixel (79, 99) is offset 99 * 80 + 79 = 7999, the last byte. Its 9 shows that the two writes
  // past the end were dropped, not clamped to the end.
  EXPECT_EQ(GetImagePixel(0, 79, 99), 9);
}

TEST_F(ImageTableTest, ThirdAllocationFailingStopsAtSlotTwo) {
  test::FailCallocOnce(3);
  AllocateImages();
  EXPECT_EQ(highestAllocatedSlot, 1);
  // Slot 2 is included: its size is set although its buffer is missing, so a nonzero width does
  // not prove that a slot has pixels.
  for (int16_t slot = 0; slot < 3; ++slot) {
    EXPECT_EQ(ImageWidth(slot), 80);
    EXPECT_EQ(ImageHeight(slot), 100);
  }
  EXPECT_NE(ImageTable[1].pixels, nullptr);
  EXPECT_EQ(ImageTable[2].pixels, nullptr);
  for (int16_t slot = 3; slot < 5; ++slot) {
    EXPECT_EQ(ImageWidth(slot), 0);
    EXPECT_EQ(ImageHeight(slot), 0);
    EXPECT_EQ(ImageTable[slot].pixels, nullptr);
  }
  // A slot without a buffer reads 0 and takes no writes.
  SetImagePixel(2, 1, 1, 7);
  EXPECT_EQ(GetImagePixel(2, 1, 1), 0);
}

TEST_F(ImageTableTest, SlotNumbersOutsideTheTableReadZero) {
  AllocateImages();
  for (int16_t slot : {-1, 5, 300}) {
    SetImagePixel(slot, 0, 0, 7);
    EXPECT_EQ(GetImagePixel(slot, 0, 0), 0);
    EXPECT_EQ(ImageWidth(slot), 0);
    EXPECT_EQ(ImageHeight(slot), 0);
  }
}

TEST_F(ImageTableTest, FreeEmptiesEverySlotAndCanBeRepeated) {
  AllocateImages();
  FreeImages();
  FreeImages();  // would release every buffer twice if the pointers stayed
  // Freeing leaves this at 4, so after a release it no longer tells whether buffers exist; the
  // pointers do.
  EXPECT_EQ(highestAllocatedSlot, 4);
  for (int16_t slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(ImageWidth(slot), 0);
    EXPECT_EQ(ImageHeight(slot), 0);
    EXPECT_EQ(ImageTable[slot].pixels, nullptr);
    EXPECT_EQ(GetImagePixel(slot, 0, 0), 0);
  }
}

}  // namespace
}  // namespace firedemo
