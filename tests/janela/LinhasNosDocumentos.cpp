#include "LinhasNosDocumentos.h"

#include "db/Ligacao.h"
#include "db/Registos.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

namespace {

QDate Data(const QString &ddmmaaaa)
{
    static const QRegularExpression dma(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = dma.match(ddmmaaaa.trimmed());
    return m.hasMatch() ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()) : QDate();
}

QString Chave(const QStringList &valores)
{
    QStringList c;
    for (const QString &v : valores) {
        QString t = v;
        while (t.endsWith(QLatin1Char(' ')))
            t.chop(1);
        c << t.toUpper();
    }
    return c.join(QLatin1Char('\x1f'));
}

struct Documento {
    int numRegisto;
    QDate data;
};

// The documents of one staging table, by key.
struct Documentos {
    QString tabela;
    QHash<QString, std::vector<Documento>> porChave;
};

Documentos Le(Ligacao &staging, const QString &tabela, const QStringList &colunas, const QString &filtro)
{
    Documentos d{tabela, {}};
    Registos r;
    r.Abre(staging, QStringLiteral("select NumRegisto, Data, ") + colunas.join(QLatin1Char(',')) + QStringLiteral(" from ")
                        + tabela + QStringLiteral(" where ") + filtro);
    for (; !r.Fim(); r.MoveSeguinte()) {
        QStringList chave;
        for (int i = 0; i < colunas.size(); ++i)
            chave << r.Valor(i + 2).toString();
        d.porChave[Chave(chave)].push_back({r.Valor(0).toInt(), Data(r.Valor(1).toString())});
    }
    return d;
}

// The document the rule gives a line of that date, among those of its key. A
// document without a date is never converted and takes no lines while its key
// has a dated one.
int Regra(const std::vector<Documento> &todos, const QDate &linha)
{
    std::vector<Documento> documentos;
    for (const Documento &d : todos)
        if (d.data.isValid())
            documentos.push_back(d);
    if (documentos.empty())
        return todos.front().numRegisto;
    if (documentos.size() == 1)
        return documentos.front().numRegisto;
    const Documento *melhor = nullptr;
    for (const Documento &d : documentos) {
        if (!melhor) {
            melhor = &d;
            continue;
        }
        // An undated line with the earliest.
        const qint64 a = linha.isValid() ? std::llabs(d.data.daysTo(linha)) : 0;
        const qint64 b = linha.isValid() ? std::llabs(melhor->data.daysTo(linha)) : 0;
        if (a < b || (a == b && (d.data < melhor->data || (d.data == melhor->data && d.numRegisto < melhor->numRegisto))))
            melhor = &d;
    }
    return melhor->numRegisto;
}

struct Posta {
    QString tipo, numero, data;
};

} // namespace

LinhasNosDocumentos VerificaLinhasNosDocumentos(Ligacao &staging, Ligacao &destino)
{
    const Documentos clientes =
        Le(staging, QStringLiteral("ZdCl03"), {QStringLiteral("Codi"), QStringLiteral("Num1"), QStringLiteral("Num2"),
                                               QStringLiteral("Num3")},
           QStringLiteral("Codi<>'' and Valo>0"));
    const Documentos guias =
        Le(staging, QStringLiteral("ZdPr10"), {QStringLiteral("Codi"), QStringLiteral("Num1"), QStringLiteral("Num2"),
                                               QStringLiteral("Num3")},
           QStringLiteral("Num3='9005' or Num3='9009'"));
    const Documentos fornecedores =
        Le(staging, QStringLiteral("ZdFr03"), {QStringLiteral("Codi"), QStringLiteral("Num1"), QStringLiteral("Num2")},
           QStringLiteral("Codi<>'' and Valo>0"));

    // What each staging row produced: the first MovProduto row of a line (its
    // main row), the document of a header.
    std::map<std::pair<QString, int>, Posta> postas;
    {
        Registos r;
        r.Abre(destino, QStringLiteral("select c.TabelaOrigem, c.NumRegistoOrigem, m.Tipo, m.Numero, m.Data from "
                                       "RegistosConvertidos c join MovProduto m on c.TabelaDestino='MovProduto' and "
                                       "m.NumRegisto=c.NumRegistoDestino order by c.NumRegistoDestino"));
        for (; !r.Fim(); r.MoveSeguinte())
            postas.try_emplace({r.Valor(0).toString(), r.Valor(1).toInt()},
                               Posta{r.Valor(2).toString(), r.Valor(3).toString(), r.Valor(4).toString()});
        for (const char *tabela : {"MovCliente", "MovFornece"}) {
            r.Abre(destino, QStringLiteral("select c.TabelaOrigem, c.NumRegistoOrigem, m.Tipo, m.Numero, m.Data from "
                                           "RegistosConvertidos c join %1 m on c.TabelaDestino='%1' and "
                                           "m.NumRegisto=c.NumRegistoDestino")
                                .arg(QLatin1String(tabela)));
            for (; !r.Fim(); r.MoveSeguinte())
                postas.try_emplace({r.Valor(0).toString(), r.Valor(1).toInt()},
                                   Posta{r.Valor(2).toString(), r.Valor(3).toString(), r.Valor(4).toString()});
        }
        // A delivery note's own lines say how it was numbered and dated; a
        // return writes no document.
        r.Abre(destino, QStringLiteral("select NumRegistoOrigem from RegistosConvertidos where TabelaOrigem='ZDPR10'"));
        for (; !r.Fim(); r.MoveSeguinte())
            postas.try_emplace({QStringLiteral("ZDPR10"), r.Valor(0).toInt()}, Posta{});
    }
    auto posta = [&](const QString &tabela, int n) -> const Posta * {
        const auto it = postas.find({tabela.toUpper(), n});
        return it == postas.end() ? nullptr : &it->second;
    };

    LinhasNosDocumentos v;
    struct Linha {
        int numRegisto;
        QString clie, forn, num1, num2, num3, tipo, dataTexto;
        QDate data;
    };
    std::vector<Linha> linhas;
    {
        Registos r;
        r.Abre(staging, QStringLiteral("select NumRegisto, Clie, Forn, Num1, Num2, Num3, Tipo, Data from ZdPr03 "
                                       "order by NumRegisto"));
        for (; !r.Fim(); r.MoveSeguinte())
            linhas.push_back({r.Valor(0).toInt(), r.Valor(1).toString(), r.Valor(2).toString(), r.Valor(3).toString(),
                              r.Valor(4).toString(), r.Valor(5).toString(), r.Valor(6).toString(),
                              r.Valor(7).toString(), Data(r.Valor(7).toString())});
    }
    // Whether a supplier's document has a line of its own date.
    QHash<int, bool> linhaDoDia;
    for (const Linha &l : linhas) {
        if (l.forn.trimmed().isEmpty())
            continue;
        const auto it = fornecedores.porChave.constFind(Chave({l.forn, l.num1, l.num3}));
        if (it == fornecedores.porChave.cend())
            continue;
        for (const Documento &d : *it)
            if (d.data.isValid() && d.data == l.data)
                linhaDoDia[d.numRegisto] = true;
    }

    std::map<QString, QString> primeiraDoAno; // a direct movement's key and year -> its date
    for (const Linha &l : linhas) {
        const QString nome = QStringLiteral("ZdPr03 nº %1 (%2 %3 %4/%5/%6 %7)")
                                 .arg(l.numRegisto)
                                 .arg(l.clie.trimmed().isEmpty() ? l.forn : l.clie, l.num1, l.num2, l.num3, l.tipo,
                                      l.dataTexto);
        const Posta *p = posta(QStringLiteral("ZdPr03"), l.numRegisto);
        if (!p)
            continue;
        const bool acerto = p->tipo.startsWith(QLatin1String("AS")) || p->tipo.startsWith(QLatin1String("AE"));
        const Documentos *tabela = nullptr;
        const std::vector<Documento> *doChave = nullptr;
        if (!l.clie.trimmed().isEmpty()) {
            for (const Documentos *d : {&clientes, &guias}) {
                const auto it = d->porChave.constFind(Chave({l.clie, l.num1, l.num2, l.num3}));
                if (it != d->porChave.cend()) {
                    tabela = d;
                    doChave = &*it;
                    break;
                }
            }
        } else if (!l.forn.trimmed().isEmpty()) {
            const auto it = fornecedores.porChave.constFind(Chave({l.forn, l.num1, l.num3}));
            if (it != fornecedores.porChave.cend()) {
                tabela = &fornecedores;
                doChave = &*it;
            }
        }
        if (!doChave) {
            if (l.clie.trimmed().isEmpty() && l.forn.trimmed().isEmpty() && !acerto && l.data.isValid()) {
                // One document per key and calendar year, dated by its first line.
                const QString chave = Chave({l.num1, l.num2, l.num3, p->tipo, QString::number(l.data.year())});
                const auto primeira = primeiraDoAno.try_emplace(chave, p->data).first;
                if (primeira->second != p->data || p->data.left(4).toInt() != l.data.year())
                    v.erradas << nome + QStringLiteral(": direct movement dated ") + p->data + QStringLiteral(", its year's ")
                                     + primeira->second;
                else if (p->data != l.data.toString(QStringLiteral("yyyy-MM-dd")))
                    ++v.directosDoAno;
            }
            continue;
        }
        const int numero = Regra(*doChave, l.data);
        const Documento &documento = *std::find_if(doChave->begin(), doChave->end(),
                                                   [numero](const Documento &d) { return d.numRegisto == numero; });
        const Posta *doc = posta(tabela->tabela, numero);
        // A document left unconverted (its type missing, given twice, no
        // date) leaves its lines to the leftover row.
        if (!doc)
            continue;
        const QString esperada = documento.data.toString(QStringLiteral("yyyy-MM-dd"));
        if (tabela == &fornecedores && !linhaDoDia.value(numero)) {
            if (!p->tipo.startsWith(QLatin1String("AE")) || p->data != l.data.toString(QStringLiteral("yyyy-MM-dd")))
                v.erradas << nome + QStringLiteral(": its document has no line of its date, yet posted as ") + p->tipo
                                 + QLatin1Char(' ') + p->data;
            else
                ++v.semLinhaDoDia;
            continue;
        }
        // A delivery note's number is its own (Posta{} says nothing of it).
        const bool noDocumento = !acerto && p->data == esperada && (doc->numero.isEmpty() || p->numero == doc->numero);
        if (!noDocumento) {
            v.erradas << nome + QStringLiteral(": posted as ") + p->tipo + QLatin1Char(' ') + p->numero + QLatin1Char(' ')
                             + p->data + QStringLiteral(", its document ") + tabela->tabela + QStringLiteral(" nº ")
                             + QString::number(numero) + QLatin1Char(' ') + esperada;
            continue;
        }
        if (l.data == documento.data)
            ++v.mesmoDia;
        else if (doChave->size() == 1)
            ++v.outroDia;
        else
            ++v.maisProximo;
    }
    return v;
}
