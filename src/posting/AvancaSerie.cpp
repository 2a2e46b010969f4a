#include "posting/AvancaSerie.h"

#include "common/CodigoDestino.h"
#include "common/Relatorio.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "posting/EmTransaccao.h"
#include "posting/RegistosConvertidos.h"

#include <QVariant>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

const QString TabelaSeries = QStringLiteral("SeriesConvertidas");

// The tables whose documents a series numbers.
const char *const TabelasNumeradas[] = {"MovCliente", "MovFornece", "MovProduto", "MovCaixa", "MovBanco"};

} // namespace

void AvancaSerie(Ligacao &destino, const QString &tipo, const QString &numero, const QString &data)
{
    const int tamanho = destino.TamanhoTexto(QStringLiteral("TabTipoMov"), QStringLiteral("UltNumero"));
    if (CodigoExcedeColuna(numero, tamanho)) {
        // A document's header and its lines step the series one after the
        // other, inside the unit that writes them: the document is named once.
        static struct {
            uint64_t transaccao = 0;
            QString documento;
        } ultimo;
        const QString documento = tipo + QLatin1Char('\n') + numero + QLatin1Char('\n') + data;
        const uint64_t transaccao = destino.Transaccao();
        const bool jaNomeado = transaccao != 0 && transaccao == ultimo.transaccao && documento == ultimo.documento;
        ultimo = {transaccao, documento};
        if (!jaNomeado)
            EscreveRelatorio(QStringLiteral("Série não Avançada-> Tipo ") + tipo + QStringLiteral(" Doc nº ") + numero
                             + QStringLiteral(" Dt: ") + data
                             + QStringLiteral(" (o número tem mais de %1 caracteres)").arg(tamanho));
        return;
    }
    RegistaSerie(destino, tipo);
    destino.Executa(QStringLiteral("Update TabTipoMov set UltNumero=? where Codigo=? and UltNumero<?"),
                    {numero, tipo, numero});
}

void PreparaSeriesConvertidas(Ligacao &destino)
{
    if (destino.ExisteTabela(TabelaSeries))
        return;
    DefinicaoTabela t;
    t.nome = TabelaSeries;
    using T = DefinicaoColuna::Tipo;
    t.colunas = {
        {QStringLiteral("NumRegisto"), T::Identidade, 0, true, true, {}},
        {QStringLiteral("Seccao"), T::Texto, 40, false, true, {}},
        {QStringLiteral("Tipo"), T::Texto, 20, false, true, {}},
        {QStringLiteral("UltNumero"), T::Texto, 20, false, false, {}},
    };
    EmTransaccao(destino, [&] { CriaTabela(destino, t); });
}

QSet<QString> SeriesRegistadas(Ligacao &destino, const QString &seccao)
{
    QSet<QString> r;
    Registos q;
    q.Abre(destino, QStringLiteral("select Tipo from SeriesConvertidas where Seccao = ?"), Registos::Modo::Leitura,
           {seccao});
    for (; !q.Fim(); q.MoveSeguinte())
        r.insert(q.Valor(0).toString().trimmed().toUpper());
    return r;
}

void RegistaSerieAntes(Ligacao &destino, const QString &seccao, const QString &tipo)
{
    destino.Preparado(QStringLiteral("insert into SeriesConvertidas (Seccao, Tipo, UltNumero) "
                                     "select ?, Codigo, UltNumero from TabTipoMov where Codigo = ? and not exists "
                                     "(select 1 from SeriesConvertidas where Seccao = ? and Tipo = ?)"))
        .Executa({seccao, tipo, seccao, tipo});
}

void RepoeSeries(Ligacao &destino, const QString &seccao)
{
    std::vector<std::pair<QString, QVariant>> series;
    {
        Registos q;
        q.Abre(destino, QStringLiteral("select Tipo, UltNumero from SeriesConvertidas where Seccao = ?"),
               Registos::Modo::Leitura, {seccao});
        for (; !q.Fim(); q.MoveSeguinte())
            series.emplace_back(q.Valor(0).toString(), q.Valor(1));
    }
    if (series.empty())
        return;
    // A number longer than UltNumero never stepped the series.
    const int tamanho = destino.TamanhoTexto(QStringLiteral("TabTipoMov"), QStringLiteral("UltNumero"));
    const QString maisLongo = tamanho > 0 ? QString(tamanho + 1, QLatin1Char('_')) + QLatin1Char('%') : QString();
    for (const auto &[tipo, antes] : series) {
        // Compared by the server, as AvancaSerie compares them.
        if (!antes.isNull())
            destino.Executa(QStringLiteral("Update TabTipoMov set UltNumero=? where Codigo=? and UltNumero>?"),
                            {antes, tipo, antes});
        for (const char *tabela : TabelasNumeradas) {
            QString sql = QStringLiteral("select max(Numero) from ") + QString::fromLatin1(tabela)
                          + QStringLiteral(" where Tipo = ?");
            QVariantList parametros{tipo};
            if (!maisLongo.isEmpty()) {
                sql += QStringLiteral(" and Numero not like ?");
                parametros << maisLongo;
            }
            Registos q;
            q.Abre(destino, sql, Registos::Modo::Leitura, parametros);
            const QVariant maior = q.Fim() ? QVariant() : q.Valor(0);
            q.Fecha();
            if (!maior.isNull())
                destino.Executa(QStringLiteral("Update TabTipoMov set UltNumero=? where Codigo=? and UltNumero<?"),
                                {maior, tipo, maior});
        }
    }
}
