#include "posting/RegistosConvertidos.h"

#include "db/ComandoPreparado.h"
#include "db/Dialecto.h"
#include "db/ErroBD.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "db/Registos.h"

#include <QMap>
#include <QVariant>

#include <memory>
#include <vector>

struct EstadoSeccao {
    Ligacao *destino = nullptr;
    QString chave;
    QString origemTabela;
    int32_t origemNumero = 0;
    std::unique_ptr<ComandoPreparado> insere;
};

namespace {

const QString NomeTabela = QStringLiteral("RegistosConvertidos");

EstadoSeccao *&EstadoActual()
{
    static EstadoSeccao *estado = nullptr;
    return estado;
}

DefinicaoTabela Definicao()
{
    DefinicaoTabela t;
    t.nome = NomeTabela;
    using T = DefinicaoColuna::Tipo;
    t.colunas = {
        {QStringLiteral("NumRegisto"), T::Identidade, 0, true, true, {}},
        {QStringLiteral("Seccao"), T::Texto, 40, false, true, {}},
        {QStringLiteral("TabelaOrigem"), T::Texto, 40, false, true, {}},
        {QStringLiteral("NumRegistoOrigem"), T::Inteiro, 0, false, true, {}},
        {QStringLiteral("TabelaDestino"), T::Texto, 40, false, true, {}},
        {QStringLiteral("NumRegistoDestino"), T::Inteiro, 0, false, true, {}},
    };
    return t;
}

void Regista(const QString &tabelaDestino, int64_t numDestino)
{
    EstadoSeccao *e = EstadoActual();
    if (!e || e->origemTabela.isEmpty())
        return;
    if (!e->insere)
        e->insere = std::make_unique<ComandoPreparado>(
            *e->destino, QStringLiteral("insert into RegistosConvertidos (Seccao, TabelaOrigem, NumRegistoOrigem, "
                                        "TabelaDestino, NumRegistoDestino) values (?, ?, ?, ?, ?)"));
    e->insere->Executa({e->chave, e->origemTabela, QVariant(e->origemNumero), tabelaDestino,
                        QVariant(static_cast<qlonglong>(numDestino))});
}

} // namespace

void PreparaRegistosConvertidos(Ligacao &destino)
{
    if (destino.ExisteTabela(NomeTabela))
        return;
    CriaTabela(destino, Definicao());
    const Dialecto &d = destino.dialecto();
    destino.Executa(d.CriaIndice(QStringLiteral("IX_RegistosConvertidos_Seccao"), NomeTabela,
                                 {QStringLiteral("Seccao"), QStringLiteral("TabelaDestino")}));
}

SeccaoConversao::SeccaoConversao(Ligacao &destino, const QString &chave) : anterior_(EstadoActual())
{
    PreparaRegistosConvertidos(destino);
    auto *e = new EstadoSeccao;
    e->destino = &destino;
    e->chave = chave.toUpper();
    EstadoActual() = e;
}

SeccaoConversao::~SeccaoConversao()
{
    delete EstadoActual();
    EstadoActual() = anterior_;
}

OrigemConversao::OrigemConversao(const QString &tabelaStaging, int32_t numRegisto)
{
    EstadoSeccao *e = EstadoActual();
    if (!e)
        return;
    tabela_ = std::exchange(e->origemTabela, tabelaStaging.toUpper());
    numRegisto_ = std::exchange(e->origemNumero, numRegisto);
}

OrigemConversao::~OrigemConversao()
{
    EstadoSeccao *e = EstadoActual();
    if (!e)
        return;
    e->origemTabela = tabela_;
    e->origemNumero = numRegisto_;
}

void RegistaDestino(const QString &tabelaDestino, int64_t numRegisto)
{
    Regista(tabelaDestino, numRegisto);
}

void MarcaConvertido(Ligacao &staging, const QString &tabelaStaging, int32_t numRegisto)
{
    // Once per converted row: prepared once per connection and table.
    staging.Preparado(QStringLiteral("Update ") + staging.dialecto().Identificador(tabelaStaging)
                      + QStringLiteral(" set Convertido='S' where NumRegisto=?"))
        .Executa({QVariant(numRegisto)});
    OrigemConversao origem(tabelaStaging, numRegisto);
    Regista(QString(), 0);
}

void EliminaConvertidos(Ligacao &destino, Ligacao &staging, const QString &chaveSeccao)
{
    PreparaRegistosConvertidos(destino);
    const QString chave = chaveSeccao.toUpper();
    const Dialecto &dd = destino.dialecto();

    // The staging rows to set back, by table, read in full before any write.
    QMap<QString, std::vector<int32_t>> origens;
    QStringList tabelasDestino;
    {
        Registos r;
        r.Abre(destino, QStringLiteral("select TabelaOrigem, NumRegistoOrigem, TabelaDestino from RegistosConvertidos "
                                       "where Seccao = ? order by TabelaOrigem, NumRegistoOrigem"),
               Registos::Modo::Leitura, {chave});
        while (!r.Fim()) {
            origens[r.Valor(0).toString().toUpper()].push_back(r.Valor(1).toInt());
            const QString t = r.Valor(2).toString();
            if (!t.isEmpty() && !tabelasDestino.contains(t, Qt::CaseInsensitive))
                tabelasDestino << t;
            r.MoveSeguinte();
        }
    }

    if (!origens.isEmpty()) {
        staging.IniciaTransaccao();
        try {
            for (auto it = origens.cbegin(); it != origens.cend(); ++it) {
                // A staging table that a later copy no longer has has nothing to set back.
                if (!staging.ExisteTabela(it.key()))
                    continue;
                ComandoPreparado repoe(staging, QStringLiteral("Update ") + staging.dialecto().Identificador(it.key())
                                                    + QStringLiteral(" set Convertido='N' where NumRegisto=?"));
                int32_t ultimo = -1;
                for (int32_t n : it.value()) {
                    if (n == ultimo)
                        continue;
                    ultimo = n;
                    repoe.Executa({QVariant(n)});
                }
            }
            staging.ConfirmaTransaccao();
        } catch (...) {
            staging.AnulaTransaccao();
            throw;
        }
    }

    destino.IniciaTransaccao();
    try {
        for (const QString &t : tabelasDestino)
            destino.Executa(QStringLiteral("delete from ") + dd.Identificador(t)
                                + QStringLiteral(" where NumRegisto in (select NumRegistoDestino from RegistosConvertidos "
                                                 "where Seccao = ? and TabelaDestino = ?)"),
                            {chave, t});
        destino.Executa(QStringLiteral("delete from RegistosConvertidos where Seccao = ?"), {chave});
        destino.ConfirmaTransaccao();
    } catch (...) {
        destino.AnulaTransaccao();
        throw;
    }
}

UnidadeConversao::UnidadeConversao(Ligacao &destino, Ligacao *staging)
{
    if (!destino.EmTransaccao()) {
        destino.IniciaTransaccao();
        destino_ = &destino;
    }
    if (staging && staging != &destino && !staging->EmTransaccao()) {
        try {
            staging->IniciaTransaccao();
        } catch (...) {
            if (destino_)
                destino_->AnulaTransaccao();
            throw;
        }
        staging_ = staging;
    }
}

UnidadeConversao::~UnidadeConversao()
{
    // Not confirmed: an error left the unit half written; nothing of it stays.
    for (Ligacao *l : {destino_, staging_}) {
        if (!l)
            continue;
        try {
            if (l->EstaAberta() && l->EmTransaccao())
                l->AnulaTransaccao();
        } catch (...) {
        }
    }
}

void UnidadeConversao::Confirma()
{
    if (destino_) {
        destino_->ConfirmaTransaccao();
        destino_ = nullptr;
    }
    if (staging_) {
        staging_->ConfirmaTransaccao();
        staging_ = nullptr;
    }
}
