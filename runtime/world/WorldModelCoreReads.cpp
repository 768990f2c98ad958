#include "runtime/world/WorldModelCore.h"

#include <cmath>
#include <cstddef>

// Every function here copies plain numbers that the perception thread may be writing,
// and nothing else: tests/tsan.supp names each one as the top frame of a race that is
// allowed. Keep each a plain out-of-line function reading the fields itself, so that
// ThreadSanitizer reports it and not some helper it calls.

namespace {

// Sightings of one vision message share its time stamp; the next vision message comes
// 0.06 s later, so anything older than this is from an earlier message.
constexpr double SEEN_WINDOW = 0.05;

}  // namespace

float WorldModelCore::CurrentTime() const { return currentTime; }

float WorldModelCore::GameTime() const { return gameTime; }

float WorldModelCore::LastLocalizationTime() const { return lastLocalizationTime; }

int WorldModelCore::PlayMode() const { return playMode; }

int WorldModelCore::MyId() const { return myId; }

int WorldModelCore::GetFallState() const { return fallState; }

float WorldModelCore::JointAngle(int joint, Body::JointAxis axis) const {
  return body.joints[static_cast<std::size_t>(joint)].axes[axis].angle;
}

float WorldModelCore::JointRate(int joint, Body::JointAxis axis) const {
  return body.joints[static_cast<std::size_t>(joint)].axes[axis].rate;
}

Vector3D WorldModelCore::GyroRate() const { return body.gyroRate; }

Vector3D WorldModelCore::Acceleration() const { return body.acceleration; }

Vector3D WorldModelCore::FootForce(Body::AgentFoot foot) const {
  return foot == Body::LEFT_FOOT ? body.leftFootForce : body.rightFootForce;
}

AgentBody WorldModelCore::BodyNow() const {
  AgentBody now;
  // Joint by joint: copying the vector whole would read it inside memmove, which
  // ThreadSanitizer reports as the top frame instead of this function.
  for (std::size_t j = 0; j < now.joints.size(); ++j) now.joints[j] = body.joints[j];
  now.acceleration = body.acceleration;
  now.gyroRate = body.gyroRate;
  now.leftFootCenter = body.leftFootCenter;
  now.leftFootForce = body.leftFootForce;
  now.rightFootCenter = body.rightFootCenter;
  now.rightFootForce = body.rightFootForce;
  return now;
}

float WorldModelCore::LastSeenTime(VisionObject object) const { return objects[object]->lastSeenTime; }

PolarVector3D WorldModelCore::LocalPolar(VisionObject object) const { return objects[object]->localPolar; }

Vector3D WorldModelCore::GlobalPosition(VisionObject object) const { return objects[object]->globalPosition; }

Vector3D WorldModelCore::OwnPosition() const { return objects[myId]->globalPosition; }

Vector3D WorldModelCore::OwnHeading() const { return players[static_cast<std::size_t>(myId - TEAMMATE_1)].direction; }

Vector3D WorldModelCore::ServerPosition() const { return serverPosition; }

Vector3D WorldModelCore::SeenFoot(Body::AgentFoot foot) const {
  return foot == Body::LEFT_FOOT ? seenLeftFoot : seenRightFoot;
}

std::array<WorldModelCore::RotationMatrix, 6> WorldModelCore::FixRotations() const { return rotationMatrices; }

bool WorldModelCore::IsSeen(const BaseObject& object) const {
  // Copied here: the world model's unlocked reads stay in its own read functions.
  const PolarVector3D polar = object.localPolar;
  return polar.IsFinite() && currentTime - object.lastSeenTime < SEEN_WINDOW;
}
