/*
 * Measures a process's own peak memory and processor time on Linux, and rebuilds the folder of
 * databases a run starts from.
 */
#include "MedidaProcesso.h"

#include <QDir>
#include <QFile>

#include <sys/resource.h>

#include <stdexcept>

double MemoriaMB(const char *campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const QByteArray nome = QByteArray(campo) + ':';
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith(nome))
            return l.mid(nome.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void RecomecaPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double SegundosCpu()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User and system time are summed.
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
           + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void CopiaFicheiros(const QString &origem, const QString &destino)
{
    // The destination is emptied first, so no file from an earlier run remains.
    QDir(destino).removeRecursively();
    if (!QDir().mkpath(destino))
        throw std::runtime_error("cannot create the work folder");
    for (const QString &f : QDir(origem).entryList(QDir::Files))
        if (!QFile::copy(QDir(origem).filePath(f), QDir(destino).filePath(f)))
            throw std::runtime_error("cannot copy the databases");
}
