#pragma once

#include <QString>
#include <stdexcept>

// Error numbers of the layer itself (the engines give their own numbers otherwise).
namespace ErrosBD {
constexpr long LigacaoFechada = 3704;       // operation on a closed connection
constexpr long NomeInvalido = 3705;         // database or object name refused
constexpr long BaseInexistente = 4060;      // cannot open database
constexpr long CampoInexistente = 3265;     // item not found in the collection
constexpr long SemRegistoActual = 3021;     // BOF or EOF
constexpr long LinhaNaoEncontrada = -2147217864; // the row to update is gone
constexpr long RegistosFechados = 3704;
constexpr long Generico = -2147467259;
constexpr long Excesso = 6;                 // a value past the range of its type (overflow)
}

// The one error type of the database layer: what the "error number and
// description" messages of the program show.
//
// The number alone does not say what happened: each engine numbers its own
// errors (SQLite's 6 is a locked table, the program's 6 an overflow), so what
// a caller must tell apart carries a kind of its own.
class ErroBD : public std::runtime_error {
public:
    enum class Tipo {
        Geral,
        Excesso,  // the program's: a value past the range of its type
        Bloqueio, // the engine's: a database or table locked by another connection
        SnapshotDesligado, // SQL Server's: the database stopped allowing snapshot isolation while read in it
    };

    ErroBD(long numero, const QString &descricao, Tipo tipo = Tipo::Geral, const QString &baseDados = QString())
        : std::runtime_error(descricao.toStdString()), numero_(numero), descricao_(descricao), tipo_(tipo),
          baseDados_(baseDados) {}

    // A value past the range of its type, numbered as the user knows it (6).
    static ErroBD Excesso(const QString &descricao) { return ErroBD(ErrosBD::Excesso, descricao, Tipo::Excesso); }

    long Numero() const { return numero_; }
    const QString &Descricao() const { return descricao_; }
    Tipo TipoErro() const { return tipo_; }
    bool EhExcesso() const { return tipo_ == Tipo::Excesso; }
    // The database the connection that met the error was on; empty when not known.
    const QString &BaseDados() const { return baseDados_; }

    // The same error, its text followed by more (the row it ended, ...): the
    // number and the kind stay.
    ErroBD Acrescenta(const QString &mais) const { return ErroBD(numero_, descricao_ + mais, tipo_, baseDados_); }

private:
    long numero_;
    QString descricao_;
    Tipo tipo_;
    QString baseDados_;
};
