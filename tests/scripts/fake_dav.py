#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A WebDAV server that misbehaves on purpose, for the sync's error tests, on 127.0.0.x only.

fake_dav.py HOST PORT MODE [ARG]; every request is printed as "METHOD PATH AUTH" (AUTH is "auth"
when an Authorization header came, else "-").
  not-xml            every answer is 207 with an HTML page
  dies-in-pull       an address book of two cards; the multiget's connection is dropped and the
                     server ends
  dies-in-push       an empty calendar; the first PUT is taken, the second one's connection is
                     dropped and the server ends
  broken-card        an address book of two cards, the second of which is no vCard
  redirect URL       every request is redirected (307) to URL plus its path
  book               an empty address book at every path
  tls DIR            the same over https, with DIR/cert.pem and DIR/key.pem (a certificate of its own
                     that no system trusts)
"""
import http.server
import os
import sys

HOST, PORT, MODE = sys.argv[1], int(sys.argv[2]), sys.argv[3]
ARG = sys.argv[4] if len(sys.argv) > 4 else ''
puts = 0

BOOK = ('<?xml version="1.0"?><d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav">'
        '<d:response><d:href>{path}</d:href><d:propstat><d:prop><d:resourcetype><d:collection/>'
        '<c:addressbook/></d:resourcetype><d:getetag>"b"</d:getetag></d:prop>'
        '<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>{more}</d:multistatus>')
CARD = ('<d:response><d:href>/book/{n}.vcf</d:href><d:propstat><d:prop><d:getetag>"{n}"</d:getetag>'
        '</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>')
MULTIGET = ('<?xml version="1.0"?><d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav">'
            + ''.join('<d:response><d:href>/book/%d.vcf</d:href><d:propstat><d:prop><d:getetag>"%d"</d:getetag>'
                      '<c:address-data>%s</c:address-data></d:prop><d:status>HTTP/1.1 200 OK</d:status>'
                      '</d:propstat></d:response>' % (n, n, data) for n, data in (
                          (1, 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:Prv&#225;;Anna\r\nBDAY:19800101\r\nEND:VCARD\r\n'),
                          (2, 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:Never;Ended\r\n')))
            + '</d:multistatus>')
CALENDAR = ('<?xml version="1.0"?><d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">'
            '<d:response><d:href>{path}</d:href><d:propstat><d:prop><d:resourcetype><d:collection/>'
            '<c:calendar/></d:resourcetype><d:displayname>Kelmorra</d:displayname></d:prop>'
            '<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>')


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def answer(self, status, body, kind='application/xml', headers=()):
        data = body.encode()
        self.send_response(status)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def drop(self):
        self.wfile.flush()
        self.connection.close()
        os._exit(0)

    def handle_any(self):
        global puts
        length = int(self.headers.get('Content-Length') or 0)
        if length:
            self.rfile.read(length)
        print(self.command, self.path, 'auth' if self.headers.get('Authorization') else '-', flush=True)
        depth = self.headers.get('Depth', '0')
        if MODE == 'not-xml':
            self.answer(207, '<html><body>Sign in</body></html>', 'text/html')
        elif MODE == 'redirect':
            self.answer(307, '', 'text/plain', [('Location', ARG + self.path)])
        elif MODE in ('book', 'tls'):
            self.answer(207, BOOK.format(path=self.path, more=''))
        elif MODE == 'dies-in-pull':
            if self.command == 'REPORT':
                self.drop()
            more = CARD.format(n=1) + CARD.format(n=2) if depth == '1' else ''
            self.answer(207, BOOK.format(path='/book/', more=more))
        elif MODE == 'broken-card':
            if self.command == 'REPORT':
                self.answer(207, MULTIGET)
            else:
                more = CARD.format(n=1) + CARD.format(n=2) if depth == '1' else ''
                self.answer(207, BOOK.format(path='/book/', more=more))
        elif MODE == 'dies-in-push':
            if self.command == 'PUT':
                puts += 1
                if puts > 1:
                    self.drop()
                self.answer(201, '', 'text/plain', [('ETag', '"put-%d"' % puts)])
            else:
                self.answer(207, CALENDAR.format(path='/cal/'))

    def __getattr__(self, name):
        if name.startswith('do_'):
            return self.handle_any
        raise AttributeError(name)


server = http.server.ThreadingHTTPServer((HOST, PORT), Handler)
if MODE == 'tls':
    import ssl
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(ARG, 'cert.pem'), os.path.join(ARG, 'key.pem'))
    server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
