#include "exactlyonce/NumerosConvertidos.h"

#include "db/ComandoPreparado.h"
#include "db/Dialecto.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "exactlyonce/EmTransaccao.h"
#include "exactlyonce/SeriesConvertidas.h"

#include <QVariant>

namespace {

const QString NomeTabela = QStringLiteral("NumerosConvertidos");
constexpr int TamanhoChave = 250;

QString Tipo(const QString &tipo) { return tipo.trimmed().toUpper(); }

// The recorded number of a key, or a null text.
QString NumeroRegistado(Ligacao &destino, const QString &tipo, const QString &chave)
{
    const auto linhas = destino
                            .Preparado(QStringLiteral("select Numero from NumerosConvertidos where Tipo = ? and Chave = ?"))
                            .Consulta({tipo, chave});
    return linhas.empty() ? QString() : linhas.front().at(0).toString();
}

bool EmUso(Ligacao &destino, const QString &tabela, const QString &tipo, const QString &numero)
{
    return !destino
                .Preparado(QStringLiteral("select Numero from ") + destino.dialecto().Identificador(tabela)
                           + QStringLiteral(" where Tipo = ? and Numero = ?"))
                .Consulta({tipo, numero})
                .empty();
}

// Leading zeros aside.
QString Digitos(const QString &n)
{
    QString d = n.trimmed();
    while (d.size() > 1 && d.startsWith(QLatin1Char('0')))
        d.remove(0, 1);
    return d;
}

} // namespace

bool NumeroMaior(const QString &a, const QString &b)
{
    const QString da = Digitos(a), db = Digitos(b);
    if (da.size() != db.size())
        return da.size() > db.size();
    return da > db;
}

void PreparaNumerosConvertidos(Ligacao &destino)
{
    DefinicaoTabela t;
    t.nome = NomeTabela;
    using T = DefinicaoColuna::Tipo;
    t.colunas = {
        {QStringLiteral("NumRegisto"), T::Identidade, 0, true, true, {}},
        {QStringLiteral("Tipo"), T::Texto, 20, false, true, {}},
        {QStringLiteral("Chave"), T::Texto, TamanhoChave, false, true, {}},
        {QStringLiteral("Numero"), T::Texto, 20, false, true, {}},
    };
    t.indices = {{QStringLiteral("IX_NumerosConvertidos_Chave"), {QStringLiteral("Tipo"), QStringLiteral("Chave")}},
                 {QStringLiteral("IX_NumerosConvertidos_Numero"), {QStringLiteral("Tipo"), QStringLiteral("Numero")}}};
    CriaTabelaEmFalta(destino, t);
}

NumeroChave NumeroDaChave(Ligacao &destino, const QString &tipo, const QString &chave, const QString &proximo,
                          const QString &tabelaDocumento)
{
    const QString t = Tipo(tipo);
    const QString base = chave.left(TamanhoChave - 8);
    // A document the source holds twice takes the key's next occurrence: the
    // first keeps the key's number.
    QString k = base;
    for (int vez = 2;; ++vez) {
        const QString registado = NumeroRegistado(destino, t, k);
        if (registado.isNull())
            break;
        if (!EmUso(destino, tabelaDocumento, t, registado))
            return {k, registado};
        k = base + QLatin1Char('#') + QString::number(vez);
    }
    QString numero = proximo;
    const auto maior = destino
                           .Preparado(QStringLiteral("select Numero from NumerosConvertidos where Tipo = ? and "
                                                     "Numero >= ? order by Numero desc"))
                           .Consulta({t, proximo});
    for (const auto &linha : maior) {
        const QString n = linha.at(0).toString();
        if (!NumeroMaior(numero, n))
            numero = ProximoNumeroSerie(n);
    }
    // A number the series never gave (a document numbered apart) is no one's to take.
    while (EmUso(destino, tabelaDocumento, t, numero))
        numero = ProximoNumeroSerie(numero);
    return {k, numero};
}

void RegistaNumeroChave(Ligacao &destino, const QString &tipo, const NumeroChave &numero)
{
    const QString t = Tipo(tipo);
    destino
        .Preparado(QStringLiteral("insert into NumerosConvertidos (Tipo, Chave, Numero) select ?, ?, ? where not exists "
                                  "(select 1 from NumerosConvertidos where Tipo = ? and Chave = ?)"))
        .Executa({t, numero.chave, numero.numero, t, numero.chave});
}
