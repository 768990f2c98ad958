#pragma once

/// The kinds of team message a player says; the player's aural table maps each
/// message key to its kind. The ball-follower cost is the only kind.
enum AuralMessage : int { FOLLOWER_COST = 0 };
