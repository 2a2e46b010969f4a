#include "master/Seccoes.h"

#include "common/AcessoDados.h"
#include "common/ChaveTipoMovOrigem.h"
#include "common/Janela.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "common/TextosErro.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/DependenciasLinhas.h"
#include "exactlyonce/EmTransaccao.h"
#include "exactlyonce/TrabalhosForaConversao.h"
#include "posting/CriaTipoMovimento.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

enum class Passo { Clientes, Fornecedores, OutrosCredores, Produtos, Caixa, Bancos };

struct DefinicaoPasso {
    Passo passo;
    const char *letra;
    const char *tabela;
    bool comNum3;       // the kind is Num3, Num2, Tipo (else Num2, Tipo)
    bool sufixoNum2;    // a short description gets " (Num2)"
    const char *consulta;
};

// Always all six, in this order.
const DefinicaoPasso Passos[] = {
    {Passo::Clientes, "C", "ZdCl03", true, true,
     "Select Distinct Num3,Num2,Tipo from ZdCl03 where Num3<>'' Order by Num3,Num2,Tipo"},
    {Passo::Fornecedores, "F", "ZdFr03", false, false,
     "Select Distinct Num2,Tipo from ZdFr03 where Num2<>'' Order by Num2,Tipo"},
    {Passo::OutrosCredores, "O", "ZdOc03", false, false,
     "Select Distinct Num2,Tipo from ZdOc03 where Num2<>'' Order by Num2,Tipo"},
    {Passo::Produtos, "P", "ZdPr03", true, true,
     "Select Distinct Num3,Num2,Tipo from ZdPr03 Where Num2='FR' or Num2='LD' or Num2='TF' or Num2='RT' "
     "or Num2='DT' or Num2='NP'  Order by Num3,Num2,Tipo"},
    {Passo::Caixa, "X", "ZdCx03", true, true,
     "Select Distinct Num3,Num2,Tipo from ZdCx03 where Num3<>'' Order by Num3,Num2,Tipo"},
    {Passo::Bancos, "B", "ZdBc03", false, false,
     "Select Distinct Num2,Tipo from ZdBc03 where Num2<>'' Order by Num2,Tipo"},
};

struct Efeitos {
    QString modulo;
    QString cli = QStringLiteral("NA");
    QString forn = QStringLiteral("NA");
    QString stk = QStringLiteral("NA");
    QString ban = QStringLiteral("NA");
    QString caixa = QStringLiteral("NA");
    int16_t iva = 0;
};

// Only a Tipo of exactly "D" or "C" has an effect.
QString PorTipo(const QString &tipo, const char *debito, const char *credito)
{
    if (tipo == QLatin1String("D"))
        return QLatin1String(debito);
    if (tipo == QLatin1String("C"))
        return QLatin1String(credito);
    return QStringLiteral("NA");
}

Efeitos EfeitosDoTipo(Passo passo, const QString &num2, const QString &tipo, bool documentoClientes)
{
    Efeitos e;
    switch (passo) {
    case Passo::Clientes:
        e.cli = PorTipo(tipo, "D+", "C+");
        if (documentoClientes) {
            e.modulo = QStringLiteral("FC");
            e.stk = PorTipo(tipo, "S+", "S-");
        } else {
            e.modulo = QStringLiteral("CL");
        }
        break;
    case Passo::Fornecedores:
        e.modulo = QStringLiteral("FF");
        e.forn = PorTipo(tipo, "D+", "C+");
        e.stk = PorTipo(tipo, "E-", "E+");
        e.iva = 1;
        break;
    case Passo::OutrosCredores:
        e.modulo = QStringLiteral("FO");
        e.forn = PorTipo(tipo, "D+", "C+");
        e.iva = 1;
        break;
    case Passo::Produtos: {
        const QString n = num2.toUpper();
        if (n == QLatin1String("FR")) {
            e.modulo = QStringLiteral("FF");
            e.forn = PorTipo(tipo, "C+", "D+");
            e.stk = PorTipo(tipo, "E+", "E-");
        } else if (n == QLatin1String("TF")) {
            e.modulo = QStringLiteral("ST");
            e.stk = PorTipo(tipo, "E+", "E-");
        } else {
            e.modulo = QStringLiteral("ST");
            e.stk = PorTipo(tipo, "E+", "S+");
        }
        break;
    }
    case Passo::Caixa:
        e.modulo = QStringLiteral("CA");
        e.caixa = PorTipo(tipo, "R+", "P+");
        break;
    case Passo::Bancos:
        e.modulo = QStringLiteral("BA");
        e.ban = PorTipo(tipo, "D+", "C+");
        e.iva = 1; // CriaTipoMovimento stores 0 for bank types
        break;
    }
    return e;
}

// The latest non-empty value of a column among the rows of one kind, compared
// with the kind's values exactly as read. "" when no row has one.
QString UltimoValorDoTipo(Ligacao &staging, const DefinicaoPasso &p, const QString &coluna,
                          const QString &num3, const QString &num2, const QString &tipo)
{
    const Dialecto &d = staging.dialecto();
    const QString campo = d.Identificador(coluna);
    QString condicao;
    if (p.comNum3)
        condicao = QStringLiteral("Num3=") + Dialecto::Literal(num3) + QStringLiteral(" and ");
    condicao += QStringLiteral("Num2=") + Dialecto::Literal(num2) + QStringLiteral(" and Tipo=")
                + Dialecto::Literal(tipo);
    const QString sql = QStringLiteral("Select ") + d.Top(1) + campo + QStringLiteral(" as MValor from ")
                        + QLatin1String(p.tabela) + QStringLiteral(" where ") + campo + QStringLiteral("<>'' and ")
                        + condicao + QStringLiteral(" Order by NumRegisto Desc") + d.Limite(1);
    const QVariant v = LeValorSQL(staging, sql, QStringLiteral("MValor"), false);
    return v.isNull() ? QString() : v.toString();
}

// What the target held before this run: the keys already typed (as the
// target compares text: case and trailing blanks aside) and its codes.
struct TiposExistentes {
    QSet<QString> chaves;
    QStringList codigos;

    static QString Normaliza(const QString &chave)
    {
        qsizetype n = chave.size();
        while (n > 0 && chave.at(n - 1) == QLatin1Char(' '))
            --n;
        return chave.left(n).toCaseFolded();
    }
    bool Tem(const QString &chave) const { return chaves.contains(Normaliza(chave)); }
    // The highest number among the codes made of the letter and digits only.
    int16_t UltimoNumero(const QString &letra) const
    {
        static const QRegularExpression forma(QStringLiteral("^([A-Za-z])(\\d+)$"));
        qint64 maior = 0;
        for (const QString &c : codigos) {
            const auto m = forma.match(c);
            if (m.hasMatch() && m.captured(1).compare(letra, Qt::CaseInsensitive) == 0)
                maior = std::max(maior, std::min<qint64>(m.captured(2).toLongLong(), std::numeric_limits<int16_t>::max()));
        }
        return static_cast<int16_t>(maior);
    }
};

TiposExistentes LeTiposExistentes(Ligacao &destino)
{
    TiposExistentes t;
    Registos r;
    r.Abre(destino, QStringLiteral("Select Codigo,Observa from TabTipoMov"));
    for (; !r.Fim(); r.MoveSeguinte()) {
        t.codigos << r.Valor(QStringLiteral("Codigo")).toString();
        const QString chave = r.Valor(QStringLiteral("Observa")).toString();
        if (!chave.isEmpty())
            t.chaves.insert(TiposExistentes::Normaliza(chave));
    }
    return t;
}

void ExecutaPasso(ContextoMestre &ctx, const DefinicaoPasso &p, const TiposExistentes &existentes)
{
    // A new kind is numbered after the codes an earlier run gave its letter.
    int16_t sequencia = existentes.UltimoNumero(QLatin1String(p.letra));
    QString chaveAnterior;

    Registos r;
    r.Abre(ctx.staging, QLatin1String(p.consulta));
    while (!r.Fim()) {
        const QString num3 = p.comNum3 ? TextoOrigem(r, QStringLiteral("Num3")) : QString();
        const QString num2 = TextoOrigem(r, QStringLiteral("Num2"));
        const QString tipo = TextoOrigem(r, QStringLiteral("Tipo"));
        const QString chave = ChaveTipoMovOrigem(QLatin1String(p.letra),
                                                 p.comNum3 ? QStringList{num3, num2, tipo} : QStringList{num2, tipo});

        // Only the row just before counts: the same key further down gets a new code.
        if (chave == chaveAnterior) {
            frmConversor().Mensagem(QStringLiteral("Tipo de Movimento Repetido ") + chave);
            r.MoveSeguinte();
            continue;
        }
        chaveAnterior = chave;
        // A kind that an earlier run typed keeps its type.
        if (existentes.Tem(chave)) {
            r.MoveSeguinte();
            continue;
        }
        if (sequencia == std::numeric_limits<int16_t>::max())
            throw ErroBD::Excesso(TextoCapacidadeExcedida());
        ++sequencia;
        int16_t largura = 2;
        QString zero = QStringLiteral("0");
        const QString codigo = QLatin1String(p.letra) + PreencheTexto(QString::number(sequencia), largura, zero);

        QString descricao = AparaBrancos(UltimoValorDoTipo(ctx.staging, p, QStringLiteral("Desc"), num3, num2, tipo));
        if (p.sufixoNum2 && descricao.size() <= 25)
            descricao += QStringLiteral(" (") + num2 + QLatin1Char(')');
        // A null text would be written as Null, not as the empty description.
        if (descricao.isNull())
            descricao = QStringLiteral("");

        const bool documento = p.passo == Passo::Clientes
                               && UltimoValorDoTipo(ctx.staging, p, QStringLiteral("DocP"), num3, num2, tipo)
                                      == QLatin1String("SIM");
        const Efeitos e = EfeitosDoTipo(p.passo, num2, tipo, documento);

        MostraEstado(ctx.Tabela + QStringLiteral(" -> ") + codigo + QStringLiteral(" - ") + descricao);
        CriaTipoMovimento(ctx.destino, chave, codigo, descricao, e.modulo, e.stk, e.cli, e.forn, e.ban, e.caixa,
                          e.iva);
        r.MoveSeguinte();
    }
    r.Fecha();
}

} // namespace

void ConverteTiposMovimento(ContextoMestre &ctx)
{
    // Every type goes, the seeded ones included; no count, no progress bar.
    if (ctx.Eliminar == 1) {
        MostraEstado(QStringLiteral("Eliminando Registos na Tabela ") + ctx.Tabela + QStringLiteral("..."));
        PreparaTrabalhosForaConversao(ctx.destino);
        PreparaValoresMantidos(ctx.destino);
        EmTransaccao(ctx.destino, [&] {
            RegistaInicioPendente(ctx);
            RegistaTabelaEsvaziada(ctx.destino, ctx.Tabela, QStringLiteral("TabTipoMov"));
            ctx.destino.Executa(QStringLiteral("Delete from ") + ctx.Tabela);
            RegistaTabelasEliminadas(ctx.destino, ctx.Tabela, {QStringLiteral("TabTipoMov")});
        });
    }
    const TiposExistentes existentes = LeTiposExistentes(ctx.destino);
    for (const DefinicaoPasso &p : Passos)
        ExecutaPasso(ctx, p, existentes);
}
