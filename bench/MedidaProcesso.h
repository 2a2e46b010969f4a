#pragma once

#include <QString>

// What a benchmark run in a process of its own measures of itself, and the
// copy of the databases it starts from.

// A line of /proc/self/status in MB (VmHWM, the peak, or VmRSS, the present).
double MemoriaMB(const char *campo);
// The peak starts again from what the process holds now (Linux's clear_refs),
// so that it is the run's own and not the start's or the copy's.
void RecomecaPico();
// The processor time of the process, in seconds.
double SegundosCpu();
// The files of one folder into another, made anew; throws std::runtime_error.
void CopiaFicheiros(const QString &origem, const QString &destino);
