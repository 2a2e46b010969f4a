#pragma once

#include <QString>
#include <stdexcept>

// The one error type of the database layer: what the "error number and
// description" messages of the program show.
class ErroBD : public std::runtime_error {
public:
    ErroBD(long numero, const QString &descricao)
        : std::runtime_error(descricao.toStdString()), numero_(numero), descricao_(descricao) {}

    long Numero() const { return numero_; }
    const QString &Descricao() const { return descricao_; }

private:
    long numero_;
    QString descricao_;
};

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
