// The body of a floor's link check: the floor's archive is linked whole beside it.
