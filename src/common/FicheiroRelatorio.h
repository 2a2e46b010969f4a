#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

// The report of inconsistencies also goes, line by line, into a text file
// beside the staging database: the box keeps a warning only until the next
// run clears it or the program ends, and a crash takes it for good. Each
// command that writes the report keeps the file while it runs, heads its part
// with the date and time and what it runs, and appends every line of the
// report in the order written (oldest first, unlike the box), in UTF-8, each
// one flushed.

// The file for the connection fields. On the embedded engine, beside the
// staging database: <folder>/ZD_<database>-relatorio.txt. SQL Server keeps
// its databases on its own machine, so the file goes to the user's data folder:
// <data>/conversor/relatorios/<server>_ZD_<database>-relatorio.txt. Every
// character that a file name cannot hold becomes "_", so that no field
// reaches outside that folder. Empty when there is no place for it.
QString CaminhoFicheiroRelatorio(const QString &servidor, const QString &baseDados);

// While it lives, EscreveRelatorio appends each line to the file of the
// connection fields given. A file that cannot be opened or written never
// stops the command: the report box says so once, and the lines go on to the
// box alone.
class FicheiroRelatorio {
public:
    // When the heading is written: as the command starts, or with the first
    // line of the report, for a command that writes one only when something
    // ends it early (a command that ends as it should leaves the file as it was).
    enum class Cabecalho { AoComecar, NaPrimeiraLinha };
    // The heading: the date and time and the command, then a line for each
    // of what it runs.
    FicheiroRelatorio(const QString &servidor, const QString &baseDados, const QString &comando,
                      const QStringList &detalhes = {}, Cabecalho quando = Cabecalho::AoComecar);
    ~FicheiroRelatorio();
    FicheiroRelatorio(const FicheiroRelatorio &) = delete;
    FicheiroRelatorio &operator=(const FicheiroRelatorio &) = delete;

    // A line of the file alone, not of the box.
    void Escreve(const QString &linha);

private:
    void Comeca();
    void EscreveLinha(const QString &linha);
    void Avisa(const QString &motivo);

    QFile ficheiro_;
    QString caminho_, comando_;
    QStringList detalhes_;
    bool comecado_ = false;
    bool avisado_ = false;
    FicheiroRelatorio *anterior_ = nullptr;
};

// Appends a line to the file of the command that runs, if it keeps one.
void EscreveFicheiroRelatorio(const QString &linha);
