// Build A's dribble reads the polars of its targets as they were last seen.
