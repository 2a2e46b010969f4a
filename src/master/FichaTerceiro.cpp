#include "master/FichaTerceiro.h"

#include "common/AcessoDados.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "db/Registos.h"

#include <QDate>

#include <cmath>

SeccaoMestre SeccaoTerceiro(ContextoMestre &ctx, const QString &tabelaOrigem, int16_t &tamanhoCodigo,
                            const QString &prefixo, const QString &textoRepetido)
{
    SeccaoMestre s;
    s.tabelaOrigem = tabelaOrigem;
    s.consultaOrigem = QStringLiteral("Select * from ") + tabelaOrigem + QStringLiteral(" order by NumRegisto");
    s.saltaCodigoVazio = false;
    // The width is the module's setting itself, so a longer code raises it for the rest of the run.
    s.larguraCodigo = &tamanhoCodigo;
    s.prefixoCodigo = prefixo;
    s.textoEstado = [&ctx](Registos &origem, const QString &codigo) {
        return ctx.Tabela + QStringLiteral(" -> ") + codigo + QStringLiteral("\r\n") + TextoOrigem(origem, QStringLiteral("Nome"));
    };
    s.codigoExistente = [textoRepetido](Registos &, const QString &codigo) { EscreveRelatorio(textoRepetido + codigo); };
    return s;
}

QString JuntaObservacoes(Registos &origem)
{
    QString observa;
    const QString l1 = TextoOrigem(origem, QStringLiteral("Obse1"));
    if (!AparaBrancos(l1).isEmpty())
        observa = l1;
    for (const char *coluna : {"Obse2", "Obse3"}) {
        const QString l = TextoOrigem(origem, QLatin1String(coluna));
        if (!AparaBrancos(l).isEmpty())
            observa += QStringLiteral("\r\n") + l;
    }
    return observa;
}

void PreencheTerceiro(ContextoMestre &ctx, Registos &origem, Registos &novo, const QString &grupo,
                      const QString &colunaTipo)
{
    auto texto = [&origem](const char *coluna) { return TextoOrigem(origem, QLatin1String(coluna)); };
    auto define = [&novo](const char *coluna, const QVariant &v) { novo.DefineValor(QLatin1String(coluna), v); };

    define("Descricao", SubstituiCaracter(texto("Nome"), QStringLiteral("'"), QStringLiteral("´")));
    define("DescricaoOutra", texto("Conh"));
    define("Situacao", QStringLiteral("A"));
    define("Grupo", grupo);
    define("Familia", texto("TZona").right(3));
    define("Subfamilia", QStringLiteral("000"));
    define("Deferencia", QStringLiteral("Exmº. Senhor"));
    define("Morada", texto("Mora"));

    // The first call records the pair in TabPostal; the second only reads the code.
    QString loca = texto("Loca");
    define("Local", SeparaCodigoPostal(ctx.destino, loca, false, true, true));
    QString codPost = SeparaCodigoPostal(ctx.destino, loca, true, false, false);
    if (AparaBrancos(codPost).isEmpty())
        codPost = QStringLiteral("0000000000");
    define("CodPost", codPost);

    define("Policia", QStringLiteral(""));
    define("Rua", QStringLiteral(""));
    define("Distrito", QStringLiteral(""));
    define("Contribuinte", texto("NCon"));
    define("Telefone", texto("Telf"));
    define("Telemovel", texto("Telm"));
    define("Fax", texto("TFax"));
    define("PagaComo", texto("TFPag").right(1));

    const QVariant dias = LeValorCampo(ctx.staging, QStringLiteral("ZdTb04"), QStringLiteral("Dias"), texto("TPraz"),
                                       QStringLiteral("Codi"), true);
    // A fraction goes to the nearest whole day, halves to the even one, as the
    // original platform put it into a whole-number column.
    define("CondPag", static_cast<qlonglong>(std::nearbyint(Montante::DeVariant(dias).ParaDouble())));

    for (const char *c : {"Desconto1", "Desconto2", "Desconto3"})
        define(c, 0);
    define("Email", texto("Emai"));
    define("Site", QStringLiteral(""));
    novo.DefineValor(colunaTipo, QStringLiteral("C"));
    define("Observa", JuntaObservacoes(origem));

    static const char *const Arredondamentos[] = {"Valor", "Iva", "Desc", "MerLin", "DescLin",
                                                  "IvaLin", "MerGeral", "DescGeral", "IvaGeral", "TotalGeral"};
    for (const char *a : Arredondamentos)
        novo.DefineValor(QStringLiteral("Arre") + QLatin1String(a), 1);
    // Two decimals whatever the company's setting.
    for (const char *a : Arredondamentos)
        novo.DefineValor(QStringLiteral("Dec") + QLatin1String(a), 2);
    define("FormulaIVA", 1);
    define("Impostos", QStringLiteral(""));
    define("Template", 0);
    define("TemplateDescricao", QStringLiteral(""));
    define("DescontoPP", 0);
    define("DataCriacao", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}
