// Putting a loco on a controller and releasing it.
#pragma once

int ReglerLokZuweisenPr(int controller);
