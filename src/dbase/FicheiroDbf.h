#pragma once

#include "common/Montante.h"
#include "dbase/PaginaCodigo.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

// One field of a dBase file.
struct CampoDbf {
    QString nome;
    char tipo = 'C';      // the native type: C, D, N, F, L, M ...
    int tamanho = 0;      // defined size in bytes
    int decimais = 0;
    int deslocamento = 0; // in the raw record, whose byte 0 is the deleted flag
};

// A dBase file read in file order, rows marked deleted left out. Character
// values lose their trailing blanks and keep their leading ones; text is
// decoded with the file's code page. Every failure is an ErroBD that names
// the file.
class FicheiroDbf {
public:
    FicheiroDbf();
    ~FicheiroDbf();
    FicheiroDbf(const FicheiroDbf &) = delete;
    FicheiroDbf &operator=(const FicheiroDbf &) = delete;

    void Abre(const QString &caminho);
    void Fecha();
    bool EstaAberto() const { return dbf_ != nullptr; }
    const QString &Caminho() const { return caminho_; }

    const std::vector<CampoDbf> &Campos() const { return campos_; }
    int PaginaCodigo() const;
    // Whole records the file holds past those its header counts (some
    // programs append without updating the count): they are not read, and
    // the caller says so. A trailing end-of-file byte (0x1A) and a partial
    // record are not records.
    int RegistosAlemDoCabecalho() const { return registosAlem_; }
    // The records the header counts, deleted ones included.
    int RegistosDoCabecalho() const { return numRegistos_; }

    // Moves to the next row that is not deleted; false past the last one.
    // The first call gives the first row.
    bool LeSeguinte();
    // Back to before the first row.
    void Reinicia() { registo_ = -1; tuplo_ = nullptr; }
    // The current row's place in the file, from 1, deleted rows counted (as
    // a dBase tool numbers its records).
    int NumeroRegisto() const { return registo_ + 1; }
    // The rows not deleted, counted by walking them; the reading starts
    // again from the first row afterwards.
    int ContaRegistos();

    // The current row's values. A blank field is Null (a number of asterisks
    // too, and a date of zeros); an unreadable date or number is Null as well.
    bool EhNulo(int campo) const;
    // Null, or: text (C), QDate (D), double (N, F), bool (L). The other types
    // (memo ...) have no value here: their data lives in other files.
    QVariant Valor(int campo) const;
    QString Texto(int campo) const;          // decoded, trailing blanks dropped
    std::optional<QDate> Data(int campo) const;
    std::optional<bool> Logico(int campo) const;
    // A number at 4 decimals, rounded half away from zero from its digits,
    // written plainly or in exponent form (1.3945052E+02). Throws ErroBD when
    // it does not fit in money.
    std::optional<Montante> Numero(int campo) const;

private:
    [[noreturn]] void Falha(const QString &motivo) const;
    const char *Bruto(int campo, int &n) const;

    QString caminho_;
    void *dbf_ = nullptr; // DBFHandle
    int numRegistos_ = 0;
    int tamanhoRegisto_ = 0;
    int registosAlem_ = 0;
    std::vector<CampoDbf> campos_;
    std::unique_ptr<Descodificador> descodificador_;
    int registo_ = -1;
    const char *tuplo_ = nullptr;
};

// The source folder, as the copy opens it: its files found by name without
// regard to case.
class PastaDbf {
public:
    // Throws ErroBD when the folder cannot be read.
    void Abre(const QString &pasta);
    bool EstaAberta() const { return aberta_; }
    const QString &Pasta() const { return pasta_; }
    // The path of the file of that name, found without regard to case; the
    // name as given inside the folder when no file has it.
    QString Localiza(const QString &nomeFicheiro) const;
    void AbreFicheiro(FicheiroDbf &ficheiro, const QString &nomeFicheiro) const;

private:
    QString pasta_;
    bool aberta_ = false;
};

// The rows of a file of the folder (a name ending in ".DBF" in any case),
// counted by walking them; the condition is not used there. 0 on any error.
int32_t ContaRegistos(const PastaDbf &pasta, const QString &tabela, const QString &condicao);
