// Build A walks and dribbles with operations of its own and turns no body toward the
// head: it has none of the steps of build B's play.
