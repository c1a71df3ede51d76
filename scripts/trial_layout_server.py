#!/usr/bin/env python3
"""A small layout server for trying the control desk by hand, as a user would meet a real one.

Usage:  python3 scripts/trial_layout_server.py [FOLDER]      (FOLDER default: /tmp/trial-server)
FOLDER/srv holds what the server serves: Stellwerk/<layout>.bws and .fs, Fahrplan/<timetable>,
LokDB_V4.dat (copy them from an installation folder, under names the installation does not ship,
e.g. Anlage.bws/Anlage.fs and Fahrt.fp3). FOLDER/srv/state.json keeps the layout state (bus image,
switches, blocks, buttons, LEDs, the controllers' locos) across a restart of the server, so the
state can be changed while it is stopped. Point the desk's shared preferences (group "Client") at
127.0.0.1 and TRIAL_PORT (default 6765). TRIAL_LAYOUT and TRIAL_TIMETABLE name the files served
(default Anlage.bws, Fahrt.fp3). Every message received is printed, one line each.

It speaks the desk's wire format: 1024-byte messages, file lines framed as <length>!line!, each
acknowledged. Commands are read line by line from the FIFO FOLDER/ctl (echo 'drop' > FOLDER/ctl):

  bus B A V        set bus B address A to V and tell the clients
  block N S TEXT   block state/text      led N S     button N S     sig N A
  power 0|1        track power           tt 0|1      timetable switch
  display N TEXT   display text
  drop             close every client link without a word
  silent 0|1       stop/resume keep-alives (the link stays open)
  garbage KIND     short | code | random | bigtext | lines
  cut N            the next layout download stops after N lines of its route file (link closed)
  cuttt N          the next timetable download stops after N lines (link closed)
  announce layout|tt   announce a new file (and send it)
  info             ask the desks to fetch the layout
  refuse           refuse the clients
  com S            send the command station's port state S (2..5)
  state            print the state
  quit             end the server
Stop it with its pid (kill PID) to try an outage; start it again to try the log-in after one.
"""
import json, os, random, select, socket, struct, sys, threading, time

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else '/tmp/trial-server')
SRV = os.path.join(ROOT, 'srv')
STATE_FILE = os.path.join(SRV, 'state.json')
CTL = os.path.join(ROOT, 'ctl')
PORT = int(os.environ.get('TRIAL_PORT', '6765'))
LAYOUT = os.environ.get('TRIAL_LAYOUT', 'Anlage.bws')
ROUTES = LAYOUT[:-4] + '.fs'
TIMETABLE = os.environ.get('TRIAL_TIMETABLE', 'Fahrt.fp3')

lock = threading.RLock()
clients = []
cut_routes = None
cut_tt = None
silent = False

state = {'bus': [[0] * 112 for _ in range(9)], 'power': 0, 'tt': 0, 'sigauto': 0,
         'blocks': {}, 'buttons': {}, 'leds': {}, 'signals': {}, 'displays': {},
         'controllers': {}, 'slots': {}}


def log(*a):
    print(time.strftime('%H:%M:%S'), *a, flush=True)


def save():
    with open(STATE_FILE + '.tmp', 'w') as f:
        json.dump(state, f)
    os.replace(STATE_FILE + '.tmp', STATE_FILE)


def load():
    global state
    if os.path.exists(STATE_FILE):
        with open(STATE_FILE) as f:
            state.update(json.load(f))


def msg(*fields):
    """fields: (offset, bytes) pairs; returns 1024 bytes."""
    b = bytearray(1024)
    for off, data in fields:
        b[off:off + len(data)] = data
    return bytes(b)


def i16(v):
    return struct.pack('<h', v)


def i32(v):
    return struct.pack('<i', v)


class Client:
    def __init__(self, sock, addr):
        self.sock = sock
        self.addr = addr
        self.wlock = threading.Lock()
        self.buf = b''
        self.alive = True
        self.name = '?'
        self.db_pieces = None
        self.job = None
        self.transferring = False

    def send(self, data):
        with self.wlock:
            try:
                self.sock.sendall(data)
            except OSError as e:
                log('send failed', e)
                self.alive = False

    def read_msg(self, timeout=None):
        """One 1024-byte message, or None at a timeout / close."""
        end = None if timeout is None else time.time() + timeout
        while len(self.buf) < 1024:
            left = None if end is None else max(0, end - time.time())
            if end is not None and left == 0:
                return None
            r, _, _ = select.select([self.sock], [], [], left if left is not None else 1.0)
            if not self.alive:
                return None
            if not r:
                continue
            try:
                d = self.sock.recv(65536)
            except OSError:
                d = b''
            if not d:
                self.alive = False
                return None
            self.buf += d
        m, self.buf = self.buf[:1024], self.buf[1024:]
        return m

    def close(self):
        self.alive = False
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


def file_dates(path):
    st = os.stat(path)
    return int(st.st_mtime), int(st.st_mtime)


def send_line(c, text, ack):
    framed = b'!' + text + b'!'
    c.send(str(len(framed)).encode() + framed)
    while True:
        m = c.read_msg(1.5)
        if m is None:
            log('no acknowledgement for', text[:40])
            return False
        if m[0] == ord('Y') and m[1] == ack:
            return True
        log('during transfer, other message', m[0])


def send_layout(c):
    c.transferring = True
    try:
        send_layout_lines(c)
    finally:
        c.transferring = False


def send_layout_lines(c):
    global cut_routes
    path = os.path.join(SRV, 'Stellwerk', LAYOUT)
    rpath = os.path.join(SRV, 'Stellwerk', ROUTES)
    created, modified = file_dates(path)
    with open(path, 'rb') as f:
        for line in f.read().splitlines():
            if not send_line(c, line, ord('2')):
                return
    end = b'!S-ENDE!%d!%d!%s!' % (created, modified, ROUTES.encode())
    c.send(str(len(end)).encode() + end)
    time.sleep(0.5)
    n = 0
    with open(rpath, 'rb') as f:
        for line in f.read().splitlines():
            if cut_routes is not None and n >= cut_routes:
                log('cutting the route file after', n, 'lines')
                cut_routes = None
                c.close()
                return
            if not send_line(c, line, ord('2')):
                return
            n += 1
    end = b'!F-ENDE!%d!%d  !' % (created, modified)
    c.send(str(len(end)).encode() + end)
    log('layout sent')


def send_timetable(c):
    c.transferring = True
    try:
        send_timetable_lines(c)
    finally:
        c.transferring = False


def send_timetable_lines(c):
    global cut_tt
    path = os.path.join(SRV, 'Fahrplan', TIMETABLE)
    created, modified = file_dates(path)
    n = 0
    with open(path, 'rb') as f:
        for line in f.read().splitlines():
            if cut_tt is not None and n >= cut_tt:
                log('cutting the timetable after', n, 'lines')
                cut_tt = None
                c.close()
                return
            if not send_line(c, line, ord('4')):
                return
            n += 1
    end = b'!P-ENDE!%d!%d  !' % (created, modified)
    c.send(str(len(end)).encode() + end)
    log('timetable sent')


def db_data():
    with open(os.path.join(SRV, 'LokDB_V4.dat'), 'rb') as f:
        return f.read()


def login_answer(c):
    path = os.path.join(SRV, 'Stellwerk', LAYOUT)
    _, modified = file_dates(path)
    recs = (len(db_data()) // 1024) % 256
    name = LAYOUT.encode()
    c.send(msg((0, b'Y1'), (2, bytes([len(name)])), (3, i32(modified)), (7, bytes([recs])), (11, name)))


def bus_image():
    b = bytearray(1024)
    b[0:2] = b'Y1'
    for bus in range(9):
        for a in range(112):
            b[2 + 112 * bus + a] = state['bus'][bus][a]
    return bytes(b)


def blocks_answer(c):
    for s in range(0, 800, 50):
        b = bytearray(1024)
        b[0] = ord('E')
        b[1:3] = i16(s)
        for i in range(1, 51):
            blk = state['blocks'].get(str(s + i))
            if blk:
                off = 3 + 12 * (i - 1)
                b[off] = blk[0]
                t = blk[1].encode('cp1252')[:10]
                b[off + 1:off + 1 + len(t)] = t
        c.send(bytes(b))
    c.send(msg((0, b'E'), (1, i16(2600))))


def table_answer(c, code, table, top):
    for s in range(1, top + 1, 1000):
        b = bytearray(1024)
        b[0] = ord(code)
        b[1:3] = i16(s)
        for k, v in table.items():
            k = int(k)
            if s <= k < s + 1000:
                b[3 + k - s] = v
        c.send(bytes(b))
    c.send(msg((0, code.encode()), (1, i16(30000))))


def broadcast(m, but=None):
    with lock:
        for c in list(clients):
            if c is not but and c.alive and not c.transferring:
                c.send(m)


def handle(c, m):
    code = m[0]
    if code == ord('Y'):
        d = chr(m[1])
        log('<-', 'Y' + d)
        if d == '0':
            n = m[2]
            c.name = m[3:3 + n].decode('cp1252', 'replace')
            login_answer(c)
            # after the log-in answer the port runs: the desk logs its slot locos in
        elif d == '2':
            # the desk is missing the layout: send it
            send_layout(c)
        elif d == '3':
            c.send(msg((0, b'e'), (1, bytes([1, 5]))))
        elif d == '5':
            c.send(bus_image())
        elif d == '6':
            c.send(msg((0, bytes([19, state['power'], state['tt'], state['sigauto']]))))
        elif d == '7':
            blocks_answer(c)
        elif d == '8':
            table_answer(c, 'U', state['buttons'], 9500)
            b = bytearray(1024)
            b[0] = ord('c')
            b[1:3] = bytes([1, 5])
            c.send(bytes(b))
            table_answer(c, 'M', state['leds'], 9999)
        elif d == '9':
            n = TIMETABLE.encode()
            c.send(msg((0, b'Y9'), (2, bytes([len(n)])), (3, n)))
    elif 20 <= code <= 28:
        bus, a, v = code - 20, m[1], m[2]
        log('<- bus', bus, 'addr', a, 'value', v, format(v, '08b'))
        if a < 112:
            state['bus'][bus][a] = v
        save()
        broadcast(m[:3] + bytes(1021), but=c)
    elif code == ord('Z'):
        state['power'] = 1 if m[1] else 0
        log('<- track power', state['power'])
        save()
    elif code == ord('A'):
        log('<- timetable take', m[1], 'running', m[2])
        state['tt'] = m[2]
        save()
    elif code == ord('S'):
        state['sigauto'] = m[1]
        log('<- signals follow blocks', m[1])
        save()
    elif code == ord('T'):
        n = struct.unpack('<h', m[3:5])[0]
        # The table holds states (0 off, 1 on), as the "U" answer carries them; "T" byte 1
        # other than 0 and 1 is a switching mode, not a state.
        if m[1] in (0, 1):
            state['buttons'][str(n)] = m[1]
        log('<- push button', n, m[1])
        save()
    elif code == ord('L'):
        n = struct.unpack('<h', m[3:5])[0]
        state['leds'][str(n)] = m[1]
        log('<- LED', n, m[1])
        save()
    elif code == ord('J'):
        n = struct.unpack('<h', m[3:5])[0]
        state['signals'][str(n)] = m[1]
        log('<- signal', n, 'aspect', m[1])
        save()
    elif code == ord('F'):
        log('<- route', struct.unpack('<h', m[3:5])[0], 'request' if m[1] else 'release')
        c.send(m[:7] + bytes(1017))
    elif code == ord('B'):
        n = struct.unpack('<h', m[1:3])[0]
        sub = struct.unpack('<h', m[3:5])[0]
        ln = struct.unpack('<h', m[5:7])[0]
        t = m[9:9 + max(0, ln)].decode('cp1252', 'replace')
        log('<- block', n, 'sub', sub, repr(t))
        old = state['blocks'].get(str(n), [0, ''])
        state['blocks'][str(n)] = [old[0], t if sub == 6 else '']
        save()
    elif code == 169:
        n = struct.unpack('<h', m[1:3])[0]
        ln = struct.unpack('<h', m[3:5])[0]
        t = m[5:5 + max(0, ln)].decode('cp1252', 'replace')
        log('<- display', n, repr(t))
        state['displays'][str(n)] = t
        save()
    elif code == ord('D'):
        sub = m[1]
        log('<- D', sub, m[2], m[3])
        if sub == 1:
            c.send(msg((0, b'D'), (1, bytes([11])), (8, b'1!' + LAYOUT.encode() + b'!\0')))
            send_layout(c)
        elif sub == 3:
            c.send(msg((0, b'D'), (1, bytes([13])), (8, b'1!' + TIMETABLE.encode() + b'!\0')))
            send_timetable(c)
        elif sub == 5:
            data = db_data()
            c.db_pieces = [data[i:i + 1024] for i in range(0, len(data), 1024)]
            c.send(msg((0, b'D'), (1, bytes([14, 0, len(c.db_pieces)])), (10, b'LokDB\0')))
        elif sub == 24:
            send_piece(c, 0)
        elif sub == 25:
            send_piece(c, m[3] + 1)
    elif code == ord('r'):
        system, kind = m[1], m[2]
        if system == 0:
            v = struct.unpack('<h', m[3:5])[0]
            f = struct.unpack('<h', m[5:7])[0]
            log('<- SX1 loco addr', kind, 'byte', v, 'functions', f)
            state['bus'][0][kind] = v & 255
            save()
        elif kind == 10:
            log('<- controller', m[5], 'has SX1 loco index', m[3], 'address', m[4])
            state['controllers'][str(m[5])] = ['sx', m[3], m[4]]
            save()
        elif kind == 1:
            idx = struct.unpack('<h', m[3:5])[0]
            ctl = struct.unpack('<h', m[5:7])[0]
            log('<- slot log-in: system', system, 'loco index', idx, 'controller', ctl)
            state['controllers'][str(ctl)] = ['slot', idx, system]
            slot = ctl % 32
            state['slots'][str(slot)] = [ctl, idx, 0]
            save()
            c.send(msg((0, b'r'), (1, bytes([system, 2, idx & 255, 0, ctl, slot])), (7, i32(1)),
                       (16, bytes([0, 0, 0, 1]))))
        elif kind == 3:
            log('<- release slot', struct.unpack('<h', m[3:5])[0], 'controller', struct.unpack('<h', m[5:7])[0])
        else:
            log('<- slot command kind', kind, 'slot', m[3], 'controller', m[4], 'value', m[5])
    else:
        log('<- code', code, m[:8].hex())


def send_piece(c, i):
    if c.db_pieces is None:
        return
    if i < len(c.db_pieces):
        p = c.db_pieces[i]
        c.send(msg((0, b'D'), (1, bytes([15, 0, i])), (10, p[:1014])))
    else:
        c.send(msg((0, b'D'), (1, bytes([15, 255, 1])), (4, i32(int(time.time())))))
        c.db_pieces = None


def serve(c):
    log('client', c.addr)
    while c.alive:
        if c.job:
            job, c.job = c.job, None
            job(c)
            continue
        m = c.read_msg(0.2)
        if m is None:
            if c.alive:
                continue
            break
        try:
            handle(c, m)
        except Exception as e:
            log('handler error', repr(e))
    log('client gone', c.addr)
    with lock:
        if c in clients:
            clients.remove(c)


def keepalive():
    phase = 0
    while True:
        time.sleep(1.0)
        if silent:
            continue
        phase ^= 1
        broadcast(msg((0, b'd'), (1, bytes([phase]))))


def garbage(kind):
    if kind == 'short':
        broadcast(b'\x14\x05' + bytes(500))
    elif kind == 'code':
        broadcast(msg((0, bytes([250])), (1, b'xyz123')))
    elif kind == 'random':
        broadcast(bytes(random.getrandbits(8) for _ in range(3000)))
    elif kind == 'bigtext':
        broadcast(msg((0, bytes([169])), (1, i16(1)), (3, i16(30000)), (5, b'Zug' * 300)))
        broadcast(msg((0, b'B'), (1, i16(2)), (3, i16(1)), (5, i16(32000)), (9, b'Lok' * 300)))
        broadcast(msg((0, bytes([172])), (1, i16(30000))))
        broadcast(msg((0, b'L'), (1, b'\x01'), (3, i16(-5))))
        broadcast(msg((0, b'B'), (1, i16(30000)), (3, i16(1))))
        broadcast(msg((0, b'r'), (1, bytes([1, 2, 250, 0, 99, 77]))))
    elif kind == 'lines':
        broadcast(b'5!abc!' * 50)


def control():
    global cut_routes, cut_tt, silent
    if not os.path.exists(CTL):
        os.mkfifo(CTL)
    while True:
        with open(CTL) as f:
            for line in f:
                w = line.split()
                if not w:
                    continue
                log('ctl', w)
                try:
                    cmd = w[0]
                    if cmd == 'bus':
                        b, a, v = map(int, w[1:4])
                        state['bus'][b][a] = v
                        broadcast(msg((0, bytes([20 + b, a, v]))))
                    elif cmd == 'block':
                        n, s = int(w[1]), int(w[2])
                        t = ' '.join(w[3:])
                        state['blocks'][str(n)] = [s, t]
                        tb = t.encode('cp1252')
                        broadcast(msg((0, b'B'), (1, i16(n)), (3, i16(s)), (5, i16(len(tb))), (9, tb)))
                    elif cmd == 'led':
                        n, s = int(w[1]), int(w[2])
                        state['leds'][str(n)] = s
                        broadcast(msg((0, b'L'), (1, bytes([s])), (3, i16(n))))
                    elif cmd == 'button':
                        n, s = int(w[1]), int(w[2])
                        state['buttons'][str(n)] = 1 if s == 1 else 0
                        broadcast(msg((0, b'T'), (1, bytes([s])), (3, i16(n))))
                    elif cmd == 'sig':
                        n, a = int(w[1]), int(w[2])
                        state['signals'][str(n)] = a
                        broadcast(msg((0, b'J'), (1, bytes([a])), (3, i16(n))))
                    elif cmd == 'power':
                        state['power'] = int(w[1])
                        broadcast(msg((0, b'Z'), (1, bytes([128 if state['power'] else 0] * 2))))
                    elif cmd == 'tt':
                        state['tt'] = int(w[1])
                        broadcast(msg((0, b'A'), (1, bytes([1, state['tt']]))))
                    elif cmd == 'display':
                        n = int(w[1])
                        t = ' '.join(w[2:]).encode('cp1252')
                        state['displays'][str(n)] = t.decode('cp1252')
                        broadcast(msg((0, bytes([169])), (1, i16(n)), (3, i16(len(t))), (5, t + b'\0')))
                    elif cmd == 'drop':
                        with lock:
                            for c in list(clients):
                                c.close()
                    elif cmd == 'silent':
                        silent = w[1] == '1'
                    elif cmd == 'garbage':
                        garbage(w[1])
                    elif cmd == 'cut':
                        cut_routes = int(w[1])
                    elif cmd == 'cuttt':
                        cut_tt = int(w[1])
                    elif cmd == 'announce':
                        if w[1] == 'layout':
                            broadcast(msg((0, b'D'), (1, bytes([11])), (8, b'1!' + LAYOUT.encode() + b'!\0')))
                            with lock:
                                for c in clients:
                                    c.job = send_layout
                        else:
                            broadcast(msg((0, b'D'), (1, bytes([13])), (8, b'1!' + TIMETABLE.encode() + b'!\0')))
                            with lock:
                                for c in clients:
                                    c.job = send_timetable
                    elif cmd == 'info':
                        broadcast(msg((0, b'I')))
                    elif cmd == 'refuse':
                        broadcast(msg((0, b'X')))
                    elif cmd == 'com':
                        broadcast(msg((0, b'e'), (1, bytes([1, int(w[1])]))))
                    elif cmd == 'state':
                        log(json.dumps({k: v for k, v in state.items() if k != 'bus'}))
                        log('bus0', state['bus'][0][:40])
                    elif cmd == 'quit':
                        os._exit(0)
                    save()
                except Exception as e:
                    log('ctl error', repr(e))


def main():
    os.makedirs(SRV, exist_ok=True)
    load()
    threading.Thread(target=keepalive, daemon=True).start()
    threading.Thread(target=control, daemon=True).start()
    ls = socket.socket()
    ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    ls.bind(('127.0.0.1', PORT))
    ls.listen(4)
    log('listening on', PORT)
    while True:
        s, a = ls.accept()
        c = Client(s, a)
        with lock:
            clients.append(c)
        threading.Thread(target=serve, args=(c,), daemon=True).start()


if __name__ == '__main__':
    main()
