// Reading model files into the face and object tables, and moving and turning objects.
#include "engine3d/model.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace firedemo {

Face FaceTable[kMaxFaces] = {};
int16_t faceCount = 0;
Object3D ObjectTable[kMaxObjects] = {};
int16_t lastObject = -1;

namespace {

constexpr int kLineBuffer = 1024;  // a longer line is read in pieces
constexpr int kFieldsPerFace = 10;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Scans one decimal number as %d finds it (white space, a sign, digits) and
// gives the low 8 bits of its exact value, however many digits it has.
// Returns false, leaving *field alone, when no number is there.
bool ScanByte(const char** text, int8_t* field) {
  const char* p = *text;
  while (IsSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (!IsDigit(*p)) return false;
  uint8_t low = 0;  // arithmetic modulo 256 keeps exactly the low 8 bits
  for (; IsDigit(*p); ++p) low = static_cast<uint8_t>(low * 10u + static_cast<unsigned>(*p - '0'));
  if (negative) low = static_cast<uint8_t>(0u - low);
  *field = static_cast<int8_t>(low);
  *text = p;
  return true;
}

// Fills the face's fields in order from the line's numbers; scanning stops
// at the first text that is not a number, and later fields keep their value.
void ScanFace(const char* line, Face* face) {
  int8_t* fields[kFieldsPerFace] = {&face->x1, &face->y1, &face->z1, &face->x2, &face->y2,
                                    &face->z2, &face->x3, &face->y3, &face->z3, &face->imageSlot};
  for (int8_t* field : fields) {
    if (!ScanByte(&line, field)) return;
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
