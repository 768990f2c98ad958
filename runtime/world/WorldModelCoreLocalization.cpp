/*
 * Finds the player's own position and view direction from the goal posts and corner flags in
 * sight, then uses them to place the ball and the other players on the field.
 * UpdateGlobalPositions drives it: UpdateMyPosition picks landmarks, a Localize method works out
 * position and rotations, and StoreFix commits both or neither. The result is held in
 * rotationMatrices, which the conversions between camera and field directions read. The own
 * position must be settled first, because positions seen in the same pass are added to it. Without
 * a new fix, objects are moved on by prediction instead.
 */
#include "runtime/world/WorldModelCore.h"

#include "runtime/logging/Logger.h"
#include "runtime/geometry/VectorTypes.h"

#include <cmath>

namespace {

constexpr int TRACE = 13;
using Matrix = WorldModelCore::RotationMatrix;
using MatrixSet = std::array<Matrix, 6>;

// The values index a MatrixSet. The camera matrices and the field matrices each turn their own
// frame into one shared reference frame, whose x axis points at the centre of the goal line in
// view.
enum MatrixRole { CAMERA_ROLL = 0, CAMERA_PITCH, CAMERA_YAW, FIELD_ROLL, FIELD_PITCH, FIELD_YAW };

Matrix Identity() {
  Matrix m{};
  m[0] = m[5] = m[10] = m[15] = 1;
  return m;
}

MatrixSet IdentitySet() {
  MatrixSet set;
  set.fill(Identity());
  return set;
}

// Element (r, c) lies at 4 * c + r.
Matrix Rz(float angleDeg) {
  const double a = angleDeg * DEG_TO_RAD;
  Matrix m = Identity();
  m[0] = static_cast<float>(std::cos(a));
  m[4] = static_cast<float>(-std::sin(a));
  m[1] = static_cast<float>(std::sin(a));
  m[5] = static_cast<float>(std::cos(a));
  return m;
}

// A positive angle turns +x toward -z, so Ry(e) brings a vector of elevation e down to the
// horizontal.
Matrix Ry(float angleDeg) {
  const double a = angleDeg * DEG_TO_RAD;
  Matrix m = Identity();
  m[0] = static_cast<float>(std::cos(a));
  m[8] = static_cast<float>(std::sin(a));
  m[2] = static_cast<float>(-std::sin(a));
  m[10] = static_cast<float>(std::cos(a));
  return m;
}

// Takes radians, unlike Ry and Rz, because the roll angles come straight from atan2.
Matrix Rx(double angleRad) {
  Matrix m = Identity();
  m[5] = static_cast<float>(std::cos(angleRad));
  m[9] = static_cast<float>(-std::sin(angleRad));
  m[6] = static_cast<float>(std::sin(angleRad));
  m[10] = static_cast<float>(std::cos(angleRad));
  return m;
}

// Uses only the upper 3x3 part: these matrices turn vectors and never shift them.
Vector3D Apply(const Matrix& m, const Vector3D& v) {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z,  //
          m[1] * v.x + m[5] * v.y + m[9] * v.z,  //
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// The transpose of a rotation is its inverse, so this undoes Apply with the same matrix.
Vector3D ApplyTransposed(const Matrix& m, const Vector3D& v) {
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z,  //
          m[4] * v.x + m[5] * v.y + m[6] * v.z,  //
          m[8] * v.x + m[9] * v.y + m[10] * v.z};
}

double Dot(const Vector3D& a, const Vector3D& b) {
  return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
         static_cast<double>(a.z) * b.z;
}

// A zero vector has no direction. The non-finite result passes through SafeSqrt, as NaN is not
// below zero, and is stopped in StoreFix.
Vector3D Unit(const Vector3D& v) { return v / static_cast<float>(std::sqrt(Dot(v, v))); }

bool IsFinite(const Vector3D& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const MatrixSet& set) {
  for (const Matrix& m : set)
    for (float element : m)
      if (!std::isfinite(element)) return false;
  return true;
}

// Depends on the numbering of VisionObject: landmarks on the own goal line must have even values
// and those on the opponent's line odd ones.
bool OnOwnGoalLine(VisionObject landmark) { return landmark % 2 == 0; }

// The corner flags whose goal line runs toward -y from the post nearer to them, seen
// from the field: their side of the reference frame is -y.
float FlagSide(VisionObject flag) {
  return (flag == FLAG_RIGHT_THEM || flag == FLAG_LEFT_US) ? -1.0f : 1.0f;
}

// Clamps the rounding noise of a radicand that should be zero (camera on the line).
double SafeSqrt(double radicand) { return std::sqrt(radicand < 0 ? 0 : radicand); }

/// A direction in the camera frame turned into the field frame by the matrices of a fix.
Vector3D RotateToField(const MatrixSet& m, const Vector3D& camera) {
  // Three turns lead into the reference frame, then the transposed field matrices lead out in the
  // opposite order; changing the order changes the result. With yaw alone, a goal-line centre at
  // camera bearing 30 and field bearing 180 takes a direction at 30 to 0 and then to 180.
  Vector3D v = Apply(m[CAMERA_YAW], camera);
  v = Apply(m[CAMERA_PITCH], v);
  v = Apply(m[CAMERA_ROLL], v);
  v = ApplyTransposed(m[FIELD_ROLL], v);
  v = ApplyTransposed(m[FIELD_PITCH], v);
  return ApplyTransposed(m[FIELD_YAW], v);
}

}  // namespace

Vector3D WorldModelCore::CameraToField(const Vector3D& camera) const {
  // Other threads read the matrices while the perception thread writes them: one copy.
  return RotateToField(FixRotations(), camera);
}

// Undoes CameraToField by running its six turns backward, each inverted. Both convert directions
// only, so for a point the caller has to subtract the own position before this call, or add it
// after CameraToField.
Vector3D WorldModelCore::FieldToCamera(const Vector3D& field) const {
  const MatrixSet m = FixRotations();
  Vector3D v = Apply(m[FIELD_YAW], field);
  v = Apply(m[FIELD_PITCH], v);
  v = Apply(m[FIELD_ROLL], v);
  v = ApplyTransposed(m[CAMERA_ROLL], v);
  v = ApplyTransposed(m[CAMERA_PITCH], v);
  return ApplyTransposed(m[CAMERA_YAW], v);
}

void WorldModelCore::UpdateGlobalPositions() {
  // Has to come first: it writes the matrices and the own position that everything below builds
  // on.
  const bool fixed = UpdateMyPosition();
  PlayerObject& me = players[myId - TEAMMATE_1];
  // The perception thread writes the matrices itself: no copy needed here.
  if (fixed) me.direction = RotateToField(rotationMatrices, {1, 0, 0});
  const Vector3D myPosition = me.globalPosition;

  // Being seen is not enough: without a fix from this pass, the sighting cannot be turned into a
  // field position, so the ball is predicted.
  if (fixed && IsSeen(ball)) {
    ball.SetGlobalPosition(myPosition + RotateToField(rotationMatrices, Vector3D(ball.localPolar)));
  } else {
    ball.PredictNewState(currentTime);
  }

  for (int i = 0; i < static_cast<int>(players.size()); ++i) {
    if (i == myId - TEAMMATE_1) continue;
    PlayerObject& player = players[i];
    // Two counts, because a limb can be seen while there is no fix. With two limbs seen and no
    // fix, fixedLimbs is 0 and seenLimbs is 2: the player's position is predicted, yet
    // lastSeenTime and localPolar are still refreshed.
    int fixedLimbs = 0;
    Vector3D positionSum{0, 0, 0};
    int seenLimbs = 0;
    double distanceSum = 0, thetaSum = 0, phiSum = 0;
    for (DynamicObject& limb : player.limbs) {
      const bool seen = IsSeen(limb);
      if (fixed && seen) {
        limb.SetGlobalPosition(myPosition + RotateToField(rotationMatrices, Vector3D(limb.localPolar)));
        ++fixedLimbs;
        positionSum = positionSum + limb.globalPosition;
      } else {
        limb.PredictNewState(currentTime);
      }
      if (seen) {
        distanceSum += limb.localPolar.distance;
        thetaSum += limb.localPolar.theta;
        phiSum += limb.localPolar.phi;
        ++seenLimbs;
      }
    }
    if (fixedLimbs == 0) player.PredictNewState(currentTime);
    if (seenLimbs > 0) {
      // Before the blend: the velocity sampling inside it reads lastSeenTime.
      player.lastSeenTime = currentTime;
      player.localPolar = {static_cast<float>(distanceSum / seenLimbs),
                           static_cast<float>(thetaSum / seenLimbs),
                           static_cast<float>(phiSum / seenLimbs)};
    }
    if (fixedLimbs > 0) {
      player.SetPlayerPosition(positionSum / static_cast<float>(fixedLimbs), fixedLimbs,
                               currentTime);
    }
  }
}

// Tries the richest view first: two posts of one goal with a corner flag of that line, then the
// two posts alone, then a flag with one post. The own goal line is preferred to the opponent's at
// each stage. Returns true only if a fix was stored.
bool WorldModelCore::UpdateMyPosition() {
  auto seen = [this](VisionObject o) { return IsSeen(*objects[o]); };

  if (seen(GOAL_LEFT_US) && seen(GOAL_RIGHT_US)) {
    if (seen(FLAG_LEFT_US)) return LocalizeWith3Flags(FLAG_LEFT_US, GOAL_LEFT_US, GOAL_RIGHT_US);
    if (seen(FLAG_RIGHT_US))
      return LocalizeWith3Flags(FLAG_RIGHT_US, GOAL_RIGHT_US, GOAL_LEFT_US);
    // The right post goes first because LocalizeWith2Flags needs the landmark with the smaller
    // field y as its first argument; at both ends the LEFT landmarks have the larger y.
    return LocalizeWith2Flags(GOAL_RIGHT_US, GOAL_LEFT_US);
  }
  if (seen(GOAL_LEFT_THEM) && seen(GOAL_RIGHT_THEM)) {
    if (seen(FLAG_LEFT_THEM))
      return LocalizeWith3Flags(FLAG_LEFT_THEM, GOAL_LEFT_THEM, GOAL_RIGHT_THEM);
    if (seen(FLAG_RIGHT_THEM))
      return LocalizeWith3Flags(FLAG_RIGHT_THEM, GOAL_RIGHT_THEM, GOAL_LEFT_THEM);
    return LocalizeWith2Flags(GOAL_RIGHT_THEM, GOAL_LEFT_THEM);
  }
  // One corner flag with a post of its own goal line; the first landmark of each pair
  // has the smaller field y.
  if (seen(FLAG_LEFT_US)) {
    if (seen(GOAL_LEFT_US)) return LocalizeWith2Flags(GOAL_LEFT_US, FLAG_LEFT_US);
    if (seen(GOAL_RIGHT_US)) return LocalizeWith2Flags(GOAL_RIGHT_US, FLAG_LEFT_US);
    return false;
  }
  if (seen(FLAG_RIGHT_US)) {
    if (seen(GOAL_RIGHT_US)) return LocalizeWith2Flags(FLAG_RIGHT_US, GOAL_RIGHT_US);
    if (seen(GOAL_LEFT_US)) return LocalizeWith2Flags(FLAG_RIGHT_US, GOAL_LEFT_US);
    return false;
  }
  if (seen(FLAG_LEFT_THEM)) {
    if (seen(GOAL_LEFT_THEM)) return LocalizeWith2Flags(GOAL_LEFT_THEM, FLAG_LEFT_THEM);
    if (seen(GOAL_RIGHT_THEM)) return LocalizeWith2Flags(GOAL_RIGHT_THEM, FLAG_LEFT_THEM);
    return false;
  }
  if (seen(FLAG_RIGHT_THEM)) {
    if (seen(GOAL_RIGHT_THEM)) return LocalizeWith2Flags(FLAG_RIGHT_THEM, GOAL_RIGHT_THEM);
    if (seen(GOAL_LEFT_THEM)) return LocalizeWith2Flags(FLAG_RIGHT_THEM, GOAL_LEFT_THEM);
    return false;
  }
  return false;
}

// Both landmarks must lie on the same goal line, a having the smaller field y; swapping them would
// reverse u and mirror the result.
bool WorldModelCore::LocalizeWith2Flags(VisionObject a, VisionObject b) {
  MessageComposer(TRACE) << "Localizing with 2 goal flags: " << VisionObjectToStr[a] << " "
                         << VisionObjectToStr[b];
  // Horizontal camera points: the camera is taken as level.
  auto horizontal = [](const PolarVector3D& p) {
    const double r = p.distance * std::cos(p.phi * DEG_TO_RAD);
    return Vector3D(static_cast<float>(r * std::cos(p.theta * DEG_TO_RAD)),
                    static_cast<float>(r * std::sin(p.theta * DEG_TO_RAD)), 0);
  };
  const Vector3D pA = horizontal(objects[a]->localPolar);
  const Vector3D pB = horizontal(objects[b]->localPolar);
  const Vector3D u = Unit(pB - pA);  // along the goal line, field +y
  // Camera offset from a along the line; Pythagoras then gives the distance from the line. With pA
  // = (4, -1) and pB = (4, 1), u is (0, 1), yrel is 1 and xrel is sqrt(17 - 1) = 4.
  const double yrel = -Dot(pA, u);
  double xrel = SafeSqrt(Dot(pA, pA) - yrel * yrel);
  const bool ownLine = OnOwnGoalLine(a);
  const float goalLineX = ownLine ? -FIELD_LENGTH / 2 : FIELD_LENGTH / 2;
  // The field lies on the +x side of the own goal line and on the -x side of the opponent's.
  if (!ownLine) xrel = -xrel;
  MessageComposer(TRACE) << "xrel: " << xrel << " yrel: " << yrel;

  const Vector3D& landmarkA = objects[a]->globalPosition;
  // Two landmarks treated as level say nothing about height, so 0.5 is assumed.
  const Vector3D fix(static_cast<float>(landmarkA.x + xrel),
                     static_cast<float>(landmarkA.y + yrel), 0.5f);
  const Vector3D position = OwnPositionFromFix(fix, 2);

  // Yaw from the bearing of the goal-line centre, in the camera and in the field.
  const Vector3D centre = pA - landmarkA.y * u;
  const auto cameraBearing = static_cast<float>(std::atan2(centre.y, centre.x) * RAD_TO_DEG);
  const auto fieldBearing = static_cast<float>(
      std::atan2(0.0 - position.y, static_cast<double>(goalLineX) - position.x) * RAD_TO_DEG);
  // Roll and pitch stay identity, in keeping with the level camera. The field bearing was taken
  // from the position that gets stored, so the yaw agrees with it.
  MatrixSet matrices = IdentitySet();
  matrices[CAMERA_YAW] = Rz(-cameraBearing);
  matrices[FIELD_YAW] = Rz(-fieldBearing);
  return StoreFix(position, matrices);
}

// The flag must be on nearPost's side of the goal, so that flag, nearPost and farPost follow each
// other along the line. The third landmark also yields the camera's height and tilt.
bool WorldModelCore::LocalizeWith3Flags(VisionObject flag, VisionObject nearPost,
                                        VisionObject farPost) {
  MessageComposer(TRACE) << "Localizing with 3 flags.";
  const Vector3D vF(objects[flag]->localPolar);
  const Vector3D vN(objects[nearPost]->localPolar);
  const Vector3D vP(objects[farPost]->localPolar);
  const double dN = objects[nearPost]->localPolar.distance;

  const Vector3D u = Unit(vP - vN);  // along the goal line from the near post
  const double t = -Dot(vN, u);      // from the near post to the foot of the perpendicular
  // For dN = 5 and t = 3 this is 5 * sqrt(1 - 0.36) = 4, measured along the slope to the line
  // through the post tops.
  const double lineDistance = dN * SafeSqrt(1 - (t / dN) * (t / dN));
  const Vector3D& flagField = objects[flag]->globalPosition;
  const Vector3D& nearField = objects[nearPost]->globalPosition;
  const auto flagToPost = static_cast<float>(std::fabs(flagField.y - nearField.y));
  // Going from the flag along the line by the known field distance reaches the point below the
  // near post. The step from post top to that point gives the vertical as the camera sees it,
  // whatever its tilt.
  const Vector3D postFoot = vF + flagToPost * u;
  const Vector3D down = Unit(postFoot - vN);
  // Negative while the camera is below the post top: a post of 0.8 and a camera at 0.5 give -0.3.
  const double zrel = Dot(vN, down);  // camera height minus post height
  MessageComposer(TRACE) << "Z: " << zrel << " Flags: " << VisionObjectToStr[flag] << " "
                         << VisionObjectToStr[nearPost] << " " << VisionObjectToStr[farPost];

  // The perpendicular to the line through the post tops slopes down to the camera; its
  // horizontal part is the distance from the goal line.
  double xrel = SafeSqrt(lineDistance * lineDistance - zrel * zrel);
  // u points from the near post to the far one, which is +y for some flags and -y for others. For
  // FLAG_LEFT_US it is -y, so t = 2 becomes -2; for FLAG_RIGHT_THEM the two sign changes cancel
  // and leave +2.
  double yoff = FlagSide(flag) * t;
  if (!OnOwnGoalLine(nearPost)) {
    xrel = -xrel;
    yoff = -yoff;
  }
  const Vector3D fix(static_cast<float>(nearField.x + xrel), static_cast<float>(nearField.y + yoff),
                     static_cast<float>(nearField.z + zrel));
  const Vector3D position = OwnPositionFromFix(fix, 3);

  const Vector3D centre = vF + (FIELD_WIDTH / 2) * u;  // goal-line centre on the ground
  return StoreFix(position, CalculateRotationValues(centre, flag, position));
}

// Builds both halves of the rotation from the same two directions, to the goal-line centre and to
// the flag, once as seen by the camera and once as computed on the field from me. Yaw and pitch
// put the centre on +x; roll then turns the flag into the horizontal plane. One direction alone
// would leave the roll open.
std::array<WorldModelCore::RotationMatrix, 6> WorldModelCore::CalculateRotationValues(
    const Vector3D& reference, VisionObject flag, const Vector3D& me) const {
  const Vector3D& v = reference;
  const double horizontalLength = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
  const auto cameraBearing = static_cast<float>(std::atan2(v.y, v.x) * RAD_TO_DEG);
  const auto cameraElevation = static_cast<float>(std::atan2(v.z, horizontalLength) * RAD_TO_DEG);
  MessageComposer(TRACE) << "Current vector is "
                         << PolarVector3D(static_cast<float>(std::sqrt(Dot(v, v))), cameraBearing,
                                          cameraElevation);
  MatrixSet m = IdentitySet();
  m[CAMERA_YAW] = Rz(-cameraBearing);
  m[CAMERA_PITCH] = Ry(cameraElevation);
  MessageComposer(TRACE) << "Current after rotation: "
                         << PolarVector3D(Apply(m[CAMERA_PITCH], Apply(m[CAMERA_YAW], v)));

  const float side = FlagSide(flag);
  const Vector3D w = Apply(m[CAMERA_PITCH], Apply(m[CAMERA_YAW], Vector3D(objects[flag]->localPolar)));
  // Multiplying by side measures the roll from the half-axis the flag belongs on, so it ends at z
  // = 0 on its own side instead of being turned over to the other.
  const double cameraRoll = std::atan2(w.z, side * w.y);
  m[CAMERA_ROLL] = Rx(-side * cameraRoll);

  const float goalLineX = OnOwnGoalLine(flag) ? -FIELD_LENGTH / 2 : FIELD_LENGTH / 2;
  // The centre lies on the ground, so its z component is minus the camera height.
  const Vector3D g(goalLineX - me.x, 0 - me.y, 0 - me.z);
  const double gHorizontal = std::sqrt(static_cast<double>(g.x) * g.x + static_cast<double>(g.y) * g.y);
  const auto fieldBearing = static_cast<float>(std::atan2(g.y, g.x) * RAD_TO_DEG);
  const auto fieldElevation = static_cast<float>(std::atan2(g.z, gHorizontal) * RAD_TO_DEG);
  m[FIELD_YAW] = Rz(-fieldBearing);
  m[FIELD_PITCH] = Ry(fieldElevation);
  // Must use the same flag and side as the camera half, or the two reference frames would differ
  // by a roll.
  const Vector3D wf =
      Apply(m[FIELD_PITCH], Apply(m[FIELD_YAW], objects[flag]->globalPosition - me));
  const double fieldRoll = std::atan2(wf.z, side * wf.y);
  m[FIELD_ROLL] = Rx(-side * fieldRoll);
  return m;
}

// Checks everything before the first write, so a rejected fix leaves position, matrices and
// lastLocalizationTime as they were. The false result makes UpdateGlobalPositions fall back to
// prediction.
bool WorldModelCore::StoreFix(const Vector3D& position, const MatrixSet& matrices) {
  // A degenerate view (coinciding landmarks, rounding at the goal line) gives no number;
  // keeping the last pose is better than spreading NaN to every position derived from it.
  if (!IsFinite(position) || !IsFinite(matrices)) {
    MessageComposer(TRACE) << "Fix dropped, not finite: " << position;
    return false;
  }
  players[myId - TEAMMATE_1].SetGlobalPosition(position);
  MessageComposer(TRACE) << "My pos: " << players[myId - TEAMMATE_1].globalPosition;
  lastLocalizationTime = currentTime;
  rotationMatrices = matrices;
  return true;
}
