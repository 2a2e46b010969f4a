#pragma once

#include <QString>
#include <cstdint>

class Ligacao;

// What each converted staging row produced in the target, so that the delete
// option of a conversion removes exactly its own rows, whatever table it
// shares with other conversions (MovCliente, MovFornece, MovProduto ...).
//
// Kept in the target database, in the program's own table RegistosConvertidos:
// it commits with the document it describes, and it survives a new staging
// copy, after which the delete option must still find what an earlier run wrote.
//
// A conversion runs inside a SeccaoConversao (its key, e.g. "MOVCLIENTE" or
// "ZDCL02"); each staging row it converts inside an OrigemConversao. Every
// routine that writes a target row calls RegistaDestino; marking a staging row
// converted goes through MarcaConvertido. Outside a section nothing is
// recorded, so the posting routines run unchanged when called alone.

// Creates RegistosConvertidos in the target when it is missing.
void PreparaRegistosConvertidos(Ligacao &destino);

struct EstadoSeccao;

class SeccaoConversao {
public:
    SeccaoConversao(Ligacao &destino, const QString &chave);
    ~SeccaoConversao();
    SeccaoConversao(const SeccaoConversao &) = delete;
    SeccaoConversao &operator=(const SeccaoConversao &) = delete;

private:
    EstadoSeccao *anterior_;
};

// The staging row being converted; nested origins restore the outer one
// (a document's header, then each of its lines).
class OrigemConversao {
public:
    OrigemConversao(const QString &tabelaStaging, int32_t numRegisto);
    ~OrigemConversao();
    OrigemConversao(const OrigemConversao &) = delete;
    OrigemConversao &operator=(const OrigemConversao &) = delete;

private:
    QString tabela_;
    int32_t numRegisto_;
};

// Records a target row written for the current staging row.
void RegistaDestino(const QString &tabelaDestino, int64_t numRegisto);

// "Update <table> set Convertido='S' where NumRegisto=n" on the staging
// connection, recorded under the current section, so that its delete option
// sets the row back even when the row wrote nothing.
void MarcaConvertido(Ligacao &staging, const QString &tabelaStaging, int32_t numRegisto);

// The delete option of a section: sets back to "N" every staging row the
// section recorded and removes every target row it recorded, then forgets
// them. The staging rows are set back first: should the target deletes then
// fail, running again with the delete option finishes the job.
void EliminaConvertidos(Ligacao &destino, Ligacao &staging, const QString &chave);

// A unit of conversion (a document with its lines, an allocation with its
// balance changes): both connections in a transaction, the target committed
// first, then the staging marks. Not confirmed, both are rolled back, so a
// later run converts the unit whole. Inside another unit it does nothing.
class UnidadeConversao {
public:
    UnidadeConversao(Ligacao &destino, Ligacao *staging = nullptr);
    ~UnidadeConversao();
    UnidadeConversao(const UnidadeConversao &) = delete;
    UnidadeConversao &operator=(const UnidadeConversao &) = delete;

    void Confirma();

private:
    Ligacao *destino_ = nullptr;
    Ligacao *staging_ = nullptr;
};
