#pragma once

// Whether the embedded engine's process-wide settings took (the unit
// journal held in memory, the heap keeping its block): made as the program
// loads, before any connection; the connection asks, which also keeps them
// linked into every program that opens one.
bool MotorConfigurado();
