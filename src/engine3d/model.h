// Model files, the face table and the object table.
#pragma once
#include <cstdint>

namespace firedemo {

struct Face {
  int8_t x1, y1, z1;
  int8_t x2, y2, z2;
  int8_t x3, y3, z3;
  int8_t imageSlot;
};

struct Object3D {
  int16_t firstFace;
  int16_t endFace;  // one past the object's last face
  int16_t offsetX, offsetY, offsetZ;
  int16_t angleX, angleY, angleZ;  // whole degrees, 0 to 359
};

constexpr int16_t kMaxFaces = 300;
constexpr int16_t kMaxObjects = 2;
// Faces of every object loaded, in file order; faceCount are in use.
extern Face FaceTable[kMaxFaces];
extern int16_t faceCount;
// The objects loaded, 0 to lastObject.
extern Object3D ObjectTable[kMaxObjects];
extern int16_t lastObject;  // -1 while no object exists

// Operations given an index outside the table do nothing.
inline bool IsObjectIndex(int16_t object) { return object >= 0 && object < kMaxObjects; }

// At set-up: makes the next object (offsets and angles 0) of the file's
// faces, one a line (ten numbers, each kept to its low 8 bits; a line cut
// short keeps the rest of its fields as they were), appended to the face
// table until it is full. Returns the new object's index; -1 when the
// object table is full, or with "Could not open model NAME." on standard
// output when the file cannot be opened.
int16_t LoadModel(const char* fileName);
// Both tables empty and every record zero, as at program start.
void ResetModelTables();
// Adds delta to the object's offset (16-bit wrap); the scene's keys and
// set-up call them.
void MoveObjectX(int16_t object, int16_t delta);
void MoveObjectY(int16_t object, int16_t delta);
void MoveObjectZ(int16_t object, int16_t delta);
// Adds delta degrees to the object's angle, kept within 0 to 359; the scene
// calls them once a frame.
void RotateObjectX(int16_t object, int16_t delta);
void RotateObjectY(int16_t object, int16_t delta);
void RotateObjectZ(int16_t object, int16_t delta);

}  // namespace firedemo
