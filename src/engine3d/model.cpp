// Reading model files into the face and object tables, and moving and turning objects.
#include "engine3d/model.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace firedemo {

Face FaceTable[kMaxFaces] = {};
int16_t faceCount = 0;
Object3D ObjectTable[kMaxObjects] = {};
int16_t lastObject = -1;

namespace {

constexpr int kLineBuffer = 1024;  // a longer line is read in pieces
constexpr int kFieldsPerFace = 10;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Scans one decimal number of text..end as %d finds it (white space, a
// sign, digits) and gives the low 8 bits of its exact value, however many
// digits it has: 10^8 is a multiple of 256, so a number too long for 64
// bits keeps the low 8 bits of its last eight digits. Returns false,
// leaving *field alone, when no number is there.
bool ScanByte(const char** text, const char* end, int8_t* field) {
  const char* p = *text;
  while (p < end && IsSpace(*p)) ++p;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  uint64_t value = 0;
  const std::from_chars_result digits = std::from_chars(p, end, value);  // no sign of its own for unsigned
  if (digits.ec == std::errc::invalid_argument) return false;
  if (digits.ec == std::errc::result_out_of_range) std::from_chars(digits.ptr - 8, digits.ptr, value);
  uint8_t low = static_cast<uint8_t>(value);
  if (negative) low = static_cast<uint8_t>(0u - low);
  *field = static_cast<int8_t>(low);
  *text = digits.ptr;
  return true;
}

// Fills the face's fields in order from the line's numbers; scanning stops
// at the first text that is not a number, and later fields keep their value.
void ScanFace(const char* line, Face* face) {
  int8_t* fields[kFieldsPerFace] = {&face->x1, &face->y1, &face->z1, &face->x2, &face->y2,
                                    &face->z2, &face->x3, &face->y3, &face->z3, &face->imageSlot};
  const char* end = line + std::strlen(line);
  for (int8_t* field : fields) {
    if (!ScanByte(&line, end, field)) return;
  }
}

void Move(int16_t* offset, int16_t delta) { *offset = static_cast<int16_t>(*offset + delta); }

// Any delta: the exact sum is brought into 0..359.
void Rotate(int16_t* angle, int16_t delta) {
  int32_t sum = (*angle + delta) % 360;
  if (sum < 0) sum += 360;
  *angle = static_cast<int16_t>(sum);
}

}  // namespace

int16_t LoadModel(const char* fileName) {
  if (lastObject >= kMaxObjects - 1) return -1;  // the object table is full
  FILE* file = std::fopen(fileName, "r");
  struct stat info;
  if (file != nullptr && (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode))) {
    std::fclose(file);  // a folder opens for reading here, but holds no model
    file = nullptr;
  }
  if (file == nullptr) {
    std::printf("Could not open model %s.\n", fileName);
    return -1;
  }
  ++lastObject;
  Object3D& object = ObjectTable[lastObject];
  object = Object3D{faceCount, faceCount, 0, 0, 0, 0, 0, 0};
  char line[kLineBuffer];
  // The face table ends the object when it is full.
  while (faceCount < kMaxFaces && std::fgets(line, kLineBuffer, file) != nullptr) {
    ScanFace(line, &FaceTable[faceCount]);
    ++faceCount;
  }
  std::fclose(file);
  object.endFace = faceCount;
  return lastObject;
}

void ResetModelTables() {
  std::memset(FaceTable, 0, sizeof FaceTable);
  std::memset(ObjectTable, 0, sizeof ObjectTable);
  faceCount = 0;
  lastObject = -1;
}

void MoveObjectX(int16_t object, int16_t delta) {
  if (IsObjectIndex(object)) Move(&ObjectTable[object].offsetX, delta);
}

void MoveObjectY(int16_t object, int16_t delta) {
  if (IsObjectIndex(object)) Move(&ObjectTable[object].offsetY, delta);
}

void MoveObjectZ(int16_t object, int16_t delta) {
  if (IsObjectIndex(object)) Move(&ObjectTable[object].offsetZ, delta);
}

void RotateObjectX(int16_t object, int16_t delta) {
  if (IsObjectIndex(object)) Rotate(&ObjectTable[object].angleX, delta);
}

void RotateObjectY(int16_t object, int16_t delta) {
  if (IsObjectIndex(object)) Rotate(&ObjectTable[object].angleY, delta);
}

void RotateObjectZ(int16_t object, int16_t delta) {
  if (IsObjectIndex(object)) Rotate(&ObjectTable[object].angleZ, delta);
}

}  // namespace firedemo
