#include "posting/Impostos.h"

#include "common/AcessoDados.h"
#include "common/LigacaoGeral.h"
#include "common/Texto.h"
#include "common/TextosErro.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "posting/LinhaDestino.h"

#include <array>

namespace {

constexpr int MaximoGrupos = 20;

struct Banda {
    QString codigo;
    Montante taxa, incidencia, iva;
};

struct Grupo {
    QString codigo;
    Montante incidencia, imposto, iva;
    std::array<Banda, 4> bandas;
};

QString Texto(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("") : v.toString();
}

// A sum cannot take a Null: the whole summary stops before anything is written.
Montante Obrigatorio(const Registos &linha, const QString &coluna)
{
    const QVariant v = linha.Valor(coluna);
    if (v.isNull())
        throw ErroBD(94, TextoNuloInvalido() + QStringLiteral(" (ImpostosMovProduto.%1, NumRegisto %2)")
                             .arg(coluna, linha.Valor(QStringLiteral("NumRegisto")).toString()));
    return Montante::DeVariant(v);
}

// Group 0 gathers the lines without a tax code; it is never written.
void Agrupa(Registos &linhas, std::array<Grupo, MaximoGrupos + 1> &grupos)
{
    int g = 0;
    for (; !linhas.Fim(); linhas.MoveSeguinte()) {
        const QString codigo = Texto(linhas.Valor(QStringLiteral("CodigoImposto"))).trimmed();
        if (codigo.toUpper() != grupos[static_cast<std::size_t>(g)].codigo.toUpper()) {
            if (++g > MaximoGrupos)
                throw ErroBD(9, QStringLiteral("Índice fora do intervalo (mais de %1 códigos de imposto)").arg(MaximoGrupos));
            grupos[static_cast<std::size_t>(g)].codigo = codigo;
        }
        Grupo &grupo = grupos[static_cast<std::size_t>(g)];
        const Montante incidencia = Obrigatorio(linhas, QStringLiteral("Incidencia"));
        const Montante imposto = Obrigatorio(linhas, QStringLiteral("Imposto"));
        const Montante iva = Obrigatorio(linhas, QStringLiteral("ValorIVA"));

        // The first band free or of the same VAT code takes the line; a fifth
        // code finds none and counts in the group's VAT only.
        const QString tabIva = Texto(linhas.Valor(QStringLiteral("TabIva"))).trimmed();
        if (!tabIva.isEmpty()) {
            for (Banda &b : grupo.bandas) {
                if (!b.codigo.isEmpty() && b.codigo != tabIva)
                    continue;
                b.codigo = tabIva;
                b.taxa = Obrigatorio(linhas, QStringLiteral("TaxaIva"));
                b.incidencia += imposto; // the tax is the base of its VAT
                b.iva += iva;
                break;
            }
        }
        grupo.incidencia += incidencia;
        grupo.imposto += imposto;
        grupo.iva += iva;
    }
}

bool ExisteResumo(Ligacao &conn, const QVariantList &chave)
{
    Registos r;
    r.Abre(conn,
           QStringLiteral("select NumRegisto from ImpostosMovTerceiro where  Tipo=? and Numero=? and Ano=? and "
                          "CodigoImposto=? and CliFor=? and Terceiro=?"),
           Registos::Modo::Leitura, chave);
    return !r.Fim();
}

} // namespace

void Impostos::Calcula_Impostos_MovTerceiro(const QString &strCliFor, const QString &strTerceiro,
                                            const QString &strTipo, const QString &strNumero, const QString &strAno,
                                            const QString &strTipoGuia, const QString &strNumGuia,
                                            const QString &strAnoGuia, Ligacao *&ConnLanc)
{
    if (!ConnLanc || !ConnLanc->EstaAberta())
        ConnLanc = &LigacaoGeralAberta();
    Ligacao &conn = *ConnLanc;

    const bool guia = !strTipoGuia.trimmed().isEmpty();
    std::array<Grupo, MaximoGrupos + 1> grupos;
    {
        Registos linhas;
        linhas.Abre(conn,
                    QStringLiteral("Select * from ImpostosMovProduto where Processa='S' and tipo=? and Numero=? "
                                   "and Ano=? Order By CodigoImposto,NumRegisto "),
                    Registos::Modo::Leitura,
                    guia ? QVariantList{strTipoGuia, strNumGuia, strAnoGuia} : QVariantList{strTipo, strNumero, strAno});
        Agrupa(linhas, grupos);
    }

    for (int g = 1; g <= MaximoGrupos; ++g) {
        const Grupo &grupo = grupos[static_cast<std::size_t>(g)];
        if (grupo.codigo.isEmpty())
            continue;
        if (ExisteResumo(conn, {strTipo, strNumero, strAno, grupo.codigo, strCliFor, strTerceiro}))
            continue;
        ColunasLinha c = {
            {QStringLiteral("Tipo"), strTipo},
            {QStringLiteral("Numero"), strNumero},
            {QStringLiteral("Ano"), strAno},
            {QStringLiteral("CliFor"), strCliFor},
            {QStringLiteral("Terceiro"), strTerceiro},
            {QStringLiteral("CodigoImposto"), grupo.codigo},
            {QStringLiteral("Incidencia"), grupo.incidencia.ParaVariant()},
            {QStringLiteral("Imposto"), Arredonda(grupo.imposto, 2, 1).ParaVariant()},
        };
        for (std::size_t b = 0; b < grupo.bandas.size(); ++b) {
            const QString n = QString::number(b + 1);
            const Banda &banda = grupo.bandas[b];
            c.emplace_back(QStringLiteral("TabIVA") + n, banda.codigo.isNull() ? QStringLiteral("") : banda.codigo);
            c.emplace_back(QStringLiteral("TaxaIVA") + n, banda.taxa.ParaVariant());
            c.emplace_back(QStringLiteral("IncidIVA") + n, banda.incidencia.ParaVariant());
            c.emplace_back(QStringLiteral("ValIVA") + n, banda.iva.ParaVariant());
        }
        c.emplace_back(QStringLiteral("ValorIVA"), grupo.iva.ParaVariant());
        c.emplace_back(QStringLiteral("Utilizador"), QStringLiteral("00"));
        c.emplace_back(QStringLiteral("DataSys"), DataHoraActual(conn));
        const QString tabela = QStringLiteral("ImpostosMovTerceiro");
        RegistaDestino(tabela, InsereLinhaDestino(conn, tabela, c));
    }
    if (&conn == &LigacaoGeral())
        conn.ConfirmaGrupo(); // it outlives the command: nothing of it waits for a later commit
}

void Impostos::CalculaImposto_MovPro(const QString &strCliFor, const QString &strTerceiro, const QString &strProduto,
                                     const QString &strIdentifica_MovPro, const QString &strTipo,
                                     const QString &strNumero, const QString &strAno, const QString &strCodigoImposto,
                                     const Montante &curUniImposto, const Montante &curTotalImposto,
                                     const Montante &curTaxaIva_Imposto, const QString &strTabIva)
{
    Ligacao &conn = LigacaoGeralAberta();
    const QVariant um(1);
    ColunasLinha c = {
        {QStringLiteral("Tipo"), strTipo},
        {QStringLiteral("Numero"), strNumero},
        {QStringLiteral("Ano"), strAno},
        {QStringLiteral("CliFor"), strCliFor},
        {QStringLiteral("Terceiro"), strTerceiro},
        {QStringLiteral("Produto"), strProduto},
        {QStringLiteral("Identifica"), strIdentifica_MovPro},
        {QStringLiteral("CodigoImposto"), strCodigoImposto},
        {QStringLiteral("ValorUnitario"), curUniImposto.ParaVariant()},
        {QStringLiteral("Factor1"), um},
        {QStringLiteral("Factor2"), um},
        {QStringLiteral("Factor3"), um},
        {QStringLiteral("Incidencia"), curTotalImposto.ParaVariant()},
        {QStringLiteral("Imposto"), curTotalImposto.ParaVariant()},
        // Not rounded to the cent, as the tax lines are summed later: computed
        // in double, kept at the money column's 4 decimals, and sent exact.
        {QStringLiteral("ValorIVA"),
         Montante::DeDouble(curTotalImposto.ParaDouble() * curTaxaIva_Imposto.ParaDouble() / 100.0).ParaVariant()},
        {QStringLiteral("TaxaIVA"), curTaxaIva_Imposto.ParaVariant()},
        {QStringLiteral("TabIVA"), strTabIva},
    };
    // Only client lines are summed per document; a side other than "C" or "F"
    // (compared exactly) leaves both columns to the table's default.
    if (strCliFor == QLatin1String("C") || strCliFor == QLatin1String("F")) {
        c.emplace_back(QStringLiteral("Processa"), strCliFor == QLatin1String("C") ? QStringLiteral("S") : QStringLiteral("N"));
        c.emplace_back(QStringLiteral("Act_UPC"), QStringLiteral("N"));
    }
    c.emplace_back(QStringLiteral("Utilizador"), QStringLiteral("00"));
    c.emplace_back(QStringLiteral("DataSys"), DataHoraActual(conn));
    const QString tabela = QStringLiteral("ImpostosMovProduto");
    RegistaDestino(tabela, InsereLinhaDestino(conn, tabela, c));
    conn.ConfirmaGrupo(); // the general connection outlives the command: the row is saved now
}
